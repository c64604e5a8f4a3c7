#include "Coordinator/MicrophonePath.h"
#include "Coordinator/MasterWriterPipeline.h"
#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"

#include <algorithm>

namespace doziv {

namespace {

void silenceSampleBuffer(AudioBuffer& buffer) {
    std::fill(buffer.samples.begin(), buffer.samples.end(), 0.0f);
}

void applySampleBufferGain(AudioBuffer& buffer, float gain) {
    if (gain == 1.0f) return;
    for (float& sample : buffer.samples) sample = std::clamp(sample * gain, -1.0f, 1.0f);
}

}  // namespace

using namespace std::chrono_literals;

MicrophonePath::MicrophonePath(MasterWriterPipeline& pipeline, Host host)
    : pipeline_(pipeline), host_(std::move(host)) {}

void MicrophonePath::beginTake(bool microphone, bool systemAudio, UserDefaults& defaults) {
    {
        std::lock_guard guard(countLock_);
        ++watchdogGeneration_;
        microphoneBuffers_ = 0;
        watchdogReportedNoSamples_ = false;
    }
    silenceTracker_.reset(defaults);
    captureMicrophone_ = microphone;
    captureSystemAudio_ = systemAudio;
}

void MicrophonePath::endTake(UserDefaults& defaults) {
    captureMicrophone_ = captureSystemAudio_ = false;
    {
        std::lock_guard guard(countLock_);
        microphoneBuffers_ = 0;
        watchdogReportedNoSamples_ = false;
    }
    silenceTracker_.reset(defaults);
    systemBuffers_ = 0;
}

int64_t MicrophonePath::microphoneBuffersReceived() const {
    std::lock_guard guard(countLock_);
    return microphoneBuffers_;
}

bool MicrophonePath::setMuted(bool muted) {
    std::lock_guard guard(muteLock_);
    return std::exchange(muted_, muted) != muted;
}

bool MicrophonePath::isMuted() const {
    std::lock_guard guard(muteLock_);
    return muted_;
}

void MicrophonePath::addStatusLine(const std::string& line) {
    host_.updateStatus([&](RecordingStatus& s) {
        if (std::find(s.errors.begin(), s.errors.end(), line) == s.errors.end()) s.errors.push_back(line);
    });
}

void MicrophonePath::removeStatusLines(const std::string& prefix) {
    host_.updateStatus([&](RecordingStatus& s) {
        std::erase_if(s.errors, [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    });
}

void MicrophonePath::receiveMicrophoneAudio(const AudioBuffer& input) {
    if (!captureMicrophone_) return;
    bool recovered = false;
    {
        std::lock_guard guard(countLock_);
        ++microphoneBuffers_;  // the write path reads it for its diagnostics
        if (watchdogReportedNoSamples_) {
            watchdogReportedNoSamples_ = false;
            recovered = true;
        }
    }
    const std::string backend = host_.backend();
    if (recovered) {
        logInfo("Coordinator",
                "✅ MIC RECOVERED: microphone samples arriving after the no-samples watchdog report "
                "(backend: {})",
                backend);
        removeStatusLines("Microphone is not delivering audio");
        host_.sendEvent(RecordingSessionEvent::MicrophoneAudioRecovered{backend});
    }
    if (input.samples.empty() || input.format.channels <= 0) return;
    const auto mixer = pipeline_.mixer();
    const bool paused = pipeline_.isPaused();
    // Paused, only the direct path takes audio: what was captured before the pause still arrives.
    if (paused && mixer) return;

    const bool muted = isMuted();
    switch (paused ? MicrophoneSilenceTracker::Verdict::none : silenceTracker_.observe(input, muted)) {
        case MicrophoneSilenceTracker::Verdict::silenceDetected:
            logError("Coordinator",
                     "🚨 MIC DIGITAL SILENCE: 3s of exact-zero microphone samples (backend: {}, "
                     "vpFallbackReason: {})",
                     backend, host_.fallbackReason());
            addStatusLine("Microphone is delivering digital silence (backend: " + backend + ")");
            host_.sendEvent(RecordingSessionEvent::MicrophoneSilenceDetected{
                MicrophoneSilenceReason::digitalSilence, backend});
            break;
        case MicrophoneSilenceTracker::Verdict::audioRecovered:
            logInfo("Coordinator",
                    "✅ MIC RECOVERED: real microphone signal for 2s after digital silence "
                    "(backend: {})",
                    backend);
            removeStatusLines("Microphone is delivering digital silence");
            host_.sendEvent(RecordingSessionEvent::MicrophoneAudioRecovered{backend});
            break;
        case MicrophoneSilenceTracker::Verdict::none:
            break;
    }

    if (mixer) {
        // The mixer applies mute and volume itself; one that is not running drops the buffer.
        mixer->feedMicrophoneAudio(input);
        return;
    }
    AudioBuffer buffer = input;
    if (muted) {
        silenceSampleBuffer(buffer);
    } else {
        applySampleBufferGain(buffer, host_.microphoneVolume());
    }
    // Timed on the recording clock and written on the writer queue by the pipeline.
    pipeline_.handleMicrophoneAudio(buffer);
}

void MicrophonePath::receiveSystemAudio(const AudioBuffer& buffer) {
    if (!captureSystemAudio_) {
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            logError("Coordinator",
                     "❌ handleSystemAudio: effectiveCaptureSystemAudio is false (logged once)");
        return;
    }
    const int64_t count = ++systemBuffers_;
    if (count % 100 == 1)
        logDebug("Coordinator", "🔊 System audio sample #{}, PTS: {}s", count, buffer.pts.seconds());
    if (pipeline_.isPaused() || buffer.samples.empty() || buffer.format.channels <= 0) return;
    if (auto mixer = pipeline_.mixer()) {
        mixer->feedSystemAudio(buffer);
        return;
    }
    pipeline_.handleSystemAudio(buffer);
}

void MicrophonePath::scheduleSilenceWatchdog(std::weak_ptr<void> owner) {
    if (!captureMicrophone_) return;
    int64_t generation = 0;
    {
        std::lock_guard guard(countLock_);
        generation = watchdogGeneration_;
    }
    host_.scheduleAfter(5s, [this, owner, generation] {
        const auto alive = owner.lock();
        if (!alive) return;
        pipeline_.queue().async([this, owner, generation] {
            const auto alive = owner.lock();
            if (!alive) return;
            {
                std::lock_guard guard(countLock_);
                if (watchdogGeneration_ != generation || microphoneBuffers_ != 0) return;
                watchdogReportedNoSamples_ = true;
            }
            if (!host_.takeIsRunning() || !captureMicrophone_) {
                std::lock_guard guard(countLock_);
                watchdogReportedNoSamples_ = false;
                return;
            }
            const std::string backend = host_.backend();
            logError("Coordinator",
                     "🚨 MIC-SILENCE WATCHDOG: 0 microphone samples after 5s (backend: {}, "
                     "vpFallbackReason: {})",
                     backend, host_.fallbackReason());
            addStatusLine("Microphone is not delivering audio (backend: " + backend + ")");
            host_.sendEvent(RecordingSessionEvent::Warning{"Microphone is not delivering audio"});
            host_.sendEvent(RecordingSessionEvent::MicrophoneSilenceDetected{
                MicrophoneSilenceReason::noSamples, backend});
        });
    });
}

void MicrophonePath::reportSilenceAtStopIfNeeded() {
    if (!captureMicrophone_ || microphoneBuffersReceived() != 0) return;
    const std::string backend = host_.backend();
    logError("Coordinator",
             "🚨 MIC-SILENCE: recording ended with 0 microphone samples (backend: {}, "
             "vpFallbackReason: {})",
             backend, host_.fallbackReason());
    addStatusLine("Recording ended with no microphone audio (backend: " + backend + ")");
}

}  // namespace doziv
