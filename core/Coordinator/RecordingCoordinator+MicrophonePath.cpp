// Microphone and system-audio buffers on their way in: counting for the watchdog, the digital-silence
// check, mute and gain where the coordinator writes itself, then the mixer or the writer queue.
#include "Coordinator/RecordingCoordinator.h"
#include "Utilities/Log.h"

#include <algorithm>

namespace doziv {

namespace {

void silenceSampleBuffer(AudioBuffer& buffer) {
    std::fill(buffer.samples.begin(), buffer.samples.end(), 0.0f);
}

AudioBuffer& applySampleBufferGain(AudioBuffer& buffer, float gain) {
    if (gain == 1.0f) return buffer;
    for (float& sample : buffer.samples) sample = std::clamp(sample * gain, -1.0f, 1.0f);
    return buffer;
}

}  // namespace

using namespace std::chrono_literals;

void RecordingCoordinator::addStatusLine(const std::string& line) {
    updateStatus([&](RecordingStatus& s) {
        if (std::find(s.errors.begin(), s.errors.end(), line) == s.errors.end()) s.errors.push_back(line);
    });
}

void RecordingCoordinator::removeStatusLines(const std::string& prefix) {
    updateStatus([&](RecordingStatus& s) {
        std::erase_if(s.errors, [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    });
}

void RecordingCoordinator::receiveMicrophoneAudio(const AudioBuffer& input) {
    if (!effectiveCaptureMic) return;
    bool recovered = false;
    {
        std::lock_guard guard(micSampleCountLock);
        ++micSampleCount;  // the per-sample half reads it for its diagnostics
        if (micWatchdogReportedNoSamples) {
            micWatchdogReportedNoSamples = false;
            recovered = true;
        }
    }
    const std::string backend = microphoneCaptureBackend();
    if (recovered) {
        logInfo("Coordinator",
                "✅ MIC RECOVERED: microphone samples arriving after the no-samples watchdog report "
                "(backend: {})",
                backend);
        removeStatusLines("Microphone is not delivering audio");
        sendEvent(RecordingSessionEvent::MicrophoneAudioRecovered{backend});
    }
    if (input.samples.empty() || input.format.channels <= 0) return;
    std::shared_ptr<SimpleAudioMixer> mixer;
    {
        std::lock_guard guard(pipeline_->writerFieldsLock);
        mixer = pipeline_->simpleAudioMixer;
    }
    const bool paused = pipeline_->isPaused();
    // Paused, only the direct path takes audio: what was captured before the pause still arrives.
    if (paused && mixer) return;

    bool muted = getMicrophoneMuted();
    switch (paused ? MicrophoneSilenceTracker::Verdict::none : micSilenceTracker.observe(input, muted)) {
        case MicrophoneSilenceTracker::Verdict::silenceDetected:
            logError("Coordinator",
                     "🚨 MIC DIGITAL SILENCE: 3s of exact-zero microphone samples (backend: {}, "
                     "vpFallbackReason: {})",
                     backend, microphoneFallbackReason());
            addStatusLine("Microphone is delivering digital silence (backend: " + backend + ")");
            sendEvent(RecordingSessionEvent::MicrophoneSilenceDetected{
                MicrophoneSilenceReason::digitalSilence, backend});
            break;
        case MicrophoneSilenceTracker::Verdict::audioRecovered:
            logInfo("Coordinator",
                    "✅ MIC RECOVERED: real microphone signal for 2s after digital silence "
                    "(backend: {})",
                    backend);
            removeStatusLines("Microphone is delivering digital silence");
            sendEvent(RecordingSessionEvent::MicrophoneAudioRecovered{backend});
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
    } else if (session_.configuration && session_.configuration->microphoneVolume != 1.0f) {
        applySampleBufferGain(buffer, session_.configuration->microphoneVolume);
    }
    // Timed on the recording clock and written on the writer queue by the per-sample half.
    pipeline_->handleMicrophoneAudio(buffer);
}

void RecordingCoordinator::receiveSystemAudio(const AudioBuffer& buffer) {
    if (!effectiveCaptureSystemAudio) {
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            logError("Coordinator",
                     "❌ handleSystemAudio: effectiveCaptureSystemAudio is false (logged once)");
        return;
    }
    int64_t count = ++systemSampleCount;
    if (count % 100 == 1)
        logDebug("Coordinator", "🔊 System audio sample #{}, PTS: {}s", count, buffer.pts.seconds());
    if (pipeline_->isPaused() || buffer.samples.empty() || buffer.format.channels <= 0) return;
    std::shared_ptr<SimpleAudioMixer> mixer;
    {
        std::lock_guard guard(pipeline_->writerFieldsLock);
        mixer = pipeline_->simpleAudioMixer;
    }
    if (mixer) {
        mixer->feedSystemAudio(buffer);
        return;
    }
    pipeline_->handleSystemAudio(buffer);
}

void RecordingCoordinator::scheduleMicSilenceWatchdog() {
    if (!effectiveCaptureMic) return;
    int64_t generation = 0;
    {
        std::lock_guard guard(micSampleCountLock);
        generation = micWatchdogGeneration;
    }
    std::weak_ptr<RecordingCoordinator> weak = weak_from_this();
    environment_.scheduleAfter(5s, [weak, generation] {
        auto self = weak.lock();
        if (!self) return;
        self->pipeline().queue().async([weak, generation] {
            auto self = weak.lock();
            if (!self) return;
            {
                std::lock_guard guard(self->micSampleCountLock);
                if (self->micWatchdogGeneration != generation || self->micSampleCount != 0) return;
                self->micWatchdogReportedNoSamples = true;
            }
            auto state = self->stateMachine.state();
            if ((state != RecordingSessionState::recording && state != RecordingSessionState::paused) ||
                !self->effectiveCaptureMic) {
                std::lock_guard guard(self->micSampleCountLock);
                self->micWatchdogReportedNoSamples = false;
                return;
            }
            const std::string backend = self->microphoneCaptureBackend();
            logError("Coordinator",
                     "🚨 MIC-SILENCE WATCHDOG: 0 microphone samples after 5s (backend: {}, "
                     "vpFallbackReason: {})",
                     backend, self->microphoneFallbackReason());
            self->addStatusLine("Microphone is not delivering audio (backend: " + backend + ")");
            self->sendEvent(RecordingSessionEvent::Warning{"Microphone is not delivering audio"});
            self->sendEvent(RecordingSessionEvent::MicrophoneSilenceDetected{
                MicrophoneSilenceReason::noSamples, backend});
        });
    });
}

void RecordingCoordinator::reportMicSilenceAtStopIfNeeded() {
    if (!effectiveCaptureMic) return;
    {
        std::lock_guard guard(micSampleCountLock);
        if (micSampleCount != 0) return;
    }
    const std::string backend = microphoneCaptureBackend();
    logError("Coordinator",
             "🚨 MIC-SILENCE: recording ended with 0 microphone samples (backend: {}, "
             "vpFallbackReason: {})",
             backend, microphoneFallbackReason());
    addStatusLine("Recording ended with no microphone audio (backend: " + backend + ")");
}

}  // namespace doziv
