// Audio into the master's one audio track: the microphone-only, system-audio-only and mixed writes.
#include "Coordinator/MasterWriterPipeline.h"
#include "Coordinator/MicrophoneTrackPlacement.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Coordinator/SampleBufferRetiming.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <chrono>

namespace doziv {

namespace {

// The continuity writer appends through its own small input interface.
class ContinuityInput : public PCMAudioContinuityWriter::Input {
public:
    explicit ContinuityInput(RecordingCoordinator::MasterWriterInput& input) : input_(input) {}
    bool isReadyForMoreMediaData() const override { return input_.isReadyForMoreMediaData(); }
    bool append(const AudioBuffer& buffer) override { return input_.append(buffer); }

private:
    RecordingCoordinator::MasterWriterInput& input_;
};

std::string describeAudioFormat(const std::optional<AudioFormat>& format) {
    if (!format) return "nil";
    // Interleaved 32-bit float: packed float flags (0x9), one frame per packet.
    return fmt::format(
        "{} Hz, {} ch, 32 bits/ch, float, interleaved, 1 frames/packet, {} bytes/frame, flags=0x9",
        format->sampleRate, format->channels, 4 * format->channels);
}

// The fixed boost of the system-audio-only track, clipped to full scale.
void boostInPlace(AudioBuffer& buffer, float gain) {
    if (gain == 1.0f) return;
    for (float& sample : buffer.samples) sample = std::clamp(sample * gain, -1.0f, 1.0f);
}

}  // namespace

// MARK: - Hooks

void MasterWriterPipeline::handleMicrophoneAudio(const AudioBuffer& buffer) {
    MediaTime time;
    std::optional<MediaTime> limit;
    if (cameraOnlyCapture) {
        auto aligned = coordinator_.timestampSynchronizer->captureAlignedAudioTime(buffer, "cameraMic");
        if (!aligned) return;
        time = *aligned;
    } else if (auto mark = pauseMark()) {
        // Captured before the pause but delivered during it: still part of the take, up to the pause.
        if (!buffer.pts.isNumeric() || !(buffer.pts < mark->hostTime)) return;
        time = mark->recordingTime - (mark->hostTime - buffer.pts);
        limit = mark->recordingTime;
    } else {
        // The microphone delivers up to a fragment late: what it captured during a pause arrives after
        // the resume, and would otherwise be written as if recorded then.
        auto unpaused = coordinator_.timestampSynchronizer->unpausedPresentationTime(buffer.pts);
        if (!unpaused) return;
        time = *unpaused;
    }
    const int64_t sampleNumber = coordinator_.microphone_->microphoneBuffersReceived();
    std::weak_ptr<RecordingCoordinator> weak = coordinator_.weak_from_this();
    writerQueue.async([weak, buffer, time, sampleNumber, limit] {
        if (auto self = weak.lock()) self->pipeline().writeMicrophoneAudio(buffer, time, sampleNumber, limit);
    });
}

void MasterWriterPipeline::handleSystemAudio(const AudioBuffer& buffer) {
    std::weak_ptr<RecordingCoordinator> weak = coordinator_.weak_from_this();
    writerQueue.async([weak, buffer] {
        if (auto self = weak.lock()) self->pipeline().writeSystemAudio(buffer);
    });
}

void MasterWriterPipeline::handleMixedAudio(const AudioBuffer& buffer) {
    if (writerQueue.isCurrent()) {
        writeMixedAudio(buffer);
        return;
    }
    writeMixedAudioFromSimpleMixer(buffer);
}

void MasterWriterPipeline::writeMixedAudioFromSimpleMixer(const AudioBuffer& buffer) {
    std::weak_ptr<RecordingCoordinator> weak = coordinator_.weak_from_this();
    writerQueue.async([weak, buffer] {
        if (auto self = weak.lock()) self->pipeline().writeMixedAudio(buffer);
    });
}

// MARK: - Microphone

void MasterWriterPipeline::setAudioStopTime(const MediaTime& time) {
    audioStopTime_ = time;
}

bool MasterWriterPipeline::appendMicrophone(const AudioBuffer& buffer) {
    ContinuityInput input(*microphoneAudioInput);
    return microphoneContinuity->append(buffer, input);
}

void MasterWriterPipeline::bridgeMicrophoneToStop() {
    if (!audioStopTime_ || !assetWriter || assetWriter->status() != AssetWriterStatus::writing) return;
    if (!microphoneAudioInput || !microphoneContinuity || !lastMicFormatDescription) return;
    const auto& trackEnd = microphoneContinuity->nextPTS();
    if (!trackEnd) return;
    const auto pieces =
        MicrophoneTrackPlacement::silence(*lastMicFormatDescription, *trackEnd, *audioStopTime_);
    for (const auto& piece : pieces) {
        if (!appendMicrophone(piece)) return;
    }
    if (!pieces.empty())
        logDebug("Coordinator", "Microphone track bridged with silence from {:.3f}s to the stop at {:.3f}s",
                 trackEnd->seconds(), audioStopTime_->seconds());
}

void MasterWriterPipeline::writeMicrophoneAudio(const AudioBuffer& buffer, const MediaTime& time,
                                                int64_t sampleNumber, std::optional<MediaTime> limit) {
    if (!assetWriter) {
        if (shouldLogSample("micNoWriter"))
            logDebug("Coordinator", "No assetWriter in handleMicrophoneAudio");
        return;
    }
    const auto status = assetWriter->status();
    if (status == AssetWriterStatus::failed) {
        // Noticed here too: a recording without screen frames has no other path to notice it.
        const std::string description = writerErrorDescription();
        coordinator_.resilience().runWriterFailureShutdown(
            {"microphone early detection",
             {"❌ AssetWriter FAILED in handleMicrophoneAudio - Error: " + description},
             true,
             "Writer failed (microphone): ",
             " (microphone early detection)"},
            description);
        return;
    }
    if (status != AssetWriterStatus::writing) {
        if (shouldLogSample("micNotWriting")) {
            logDebug("Coordinator", "AssetWriter not writing in handleMicrophoneAudio, status: {}",
                     static_cast<int>(status));
        }
        return;
    }
    if (!microphoneAudioInput) {
        if (shouldLogSample("micNoInput")) logDebug("Coordinator", "No microphoneAudioInput available");
        return;
    }
    if (!microphoneAudioInput->isReadyForMoreMediaData()) return;

    auto copy = SampleBufferRetiming::copy(buffer, time);
    if (!copy) {
        if (shouldLogSample("micRetime"))
            logError("Coordinator", "❌ ERROR: Failed to normalize microphone timestamp");
        return;
    }
    if (!(coordinator_.effectiveCaptureScreen && sessionStarted)) startSessionIfNeeded(time);
    if (!sessionStarted || !sessionStartTime) return;
    // Placed by its own time, never stacked behind what the track holds: no audio past the pause or
    // the stop, none before the session or the track's end.
    if (audioStopTime_ && (!limit || *audioStopTime_ < *limit)) limit = audioStopTime_;
    auto placed =
        MicrophoneTrackPlacement::place(*copy, microphoneContinuity->nextPTS(), sessionStartTime, limit);
    if (!placed) return;
    copy = std::move(placed);

    if (assetWriter->status() != AssetWriterStatus::writing) {
        if (shouldLogSample("micStatusChanged")) {
            logError("Coordinator", "❌ ERROR: Writer status changed to {} before append, dropping sample",
                     writerStatusNumber());
        }
        return;
    }
    if (!microphoneAudioInput->isReadyForMoreMediaData()) {
        if (shouldLogSample("micBecameBusy")) {
            logError("Coordinator",
                     "❌ ERROR: Microphone input became not ready before append, dropping sample");
        }
        return;
    }

    const bool formatChanged = lastMicFormatDescription && !(*lastMicFormatDescription == copy->format);
    if (formatChanged) {
        ++micFormatChangeCount;
        if (micFormatChangeCount <= 3) {
            logWarning("Coordinator",
                       "⚠️ Microphone format description changed at sample {} (backend: {}): {} "
                       "-> "
                       "{}",
                       sampleNumber, coordinator_.microphoneCaptureBackend(),
                       describeAudioFormat(lastMicFormatDescription), describeAudioFormat(copy->format));
        }
    }

    // A microphone that starts late is bridged from the session start, so the track covers the take.
    if (!microphoneContinuity->nextPTS() &&
        (copy->pts - *sessionStartTime).seconds() > MicrophoneTrackPlacement::headGapToleranceSeconds) {
        for (const auto& piece :
             MicrophoneTrackPlacement::silence(copy->format, *sessionStartTime, copy->pts))
            if (!appendMicrophone(piece)) break;
    }
    if (appendMicrophone(*copy)) {
        lastMicFormatDescription = copy->format;
        lastMicAudioTime = time;
        coordinator_.driftMonitor.updateAudioTimestamp(time);
        coordinator_.updateStatus([](RecordingStatus& s) { s.audioSamplesWritten += 1; });
        return;
    }
    if (assetWriter->status() == AssetWriterStatus::writing) {
        if (shouldLogSample("micAppendRefused")) {
            logError("Coordinator", "Failed to append microphone sample at {}s (writer still writing)",
                     time.seconds());
            if (assetWriter->errorDescription())
                logError("Coordinator", "Writer error details: {}", writerFullErrorText());
        }
        return;
    }
    int64_t audioSamplesWritten = 0;
    {
        std::lock_guard guard(coordinator_.statusLock);
        audioSamplesWritten = coordinator_.status_.audioSamplesWritten;
    }
    const std::string description = writerErrorDescription();
    coordinator_.resilience().runWriterFailureShutdown(
        {"microphone",
         {fmt::format("❌ Writer failed during microphone append (status: {})", writerStatusNumber()),
          "Full error details: " + writerFullErrorText(),
          fmt::format(
              "Audio sample details: PTS={}s duration={:.4f}s lastMicPTS={:.4f}s numSamples={} "
              "format={} formatChangedThisSample={} formatChangesSoFar={} backend={} audioSamplesWritten={}",
              time.seconds(), copy->duration().seconds(), lastMicAudioTime.seconds(), copy->frameCount(),
              describeAudioFormat(copy->format), formatChanged ? "true" : "false",
              micFormatChangeCount.load(), coordinator_.microphoneCaptureBackend(), audioSamplesWritten)},
         true,
         "Microphone append failed: ",
         " (microphone)"},
        description);
}

// MARK: - System audio

void MasterWriterPipeline::writeSystemAudio(AudioBuffer buffer) {
    if (!assetWriter) {
        if (shouldLogSample("systemNoWriter")) logDebug("Coordinator", "No assetWriter in handleSystemAudio");
        return;
    }
    const auto status = assetWriter->status();
    if (status == AssetWriterStatus::failed) {
        coordinator_.resilience().runWriterFailureShutdown(
            {"system audio early detection",
             {"❌ AssetWriter FAILED in handleSystemAudio - Error details:", writerFullErrorText()},
             true,
             "Writer failed (system audio): ",
             " (system audio early detection)"},
            writerErrorDescription());
        return;
    }
    if (status != AssetWriterStatus::writing) {
        if (assetWriter->status() == AssetWriterStatus::failed) {
            coordinator_.resilience().runWriterFailureShutdown(
                {"system audio guard check",
                 {"❌ AssetWriter FAILED in handleSystemAudio (guard check) - Error details:",
                  writerFullErrorText()},
                 false,
                 "Writer failed (system audio): ",
                 " (system audio guard check)"},
                writerErrorDescription());
        } else if (shouldLogSample("systemNotWriting")) {
            logDebug("Coordinator", "AssetWriter not writing in handleSystemAudio, status: {}",
                     writerStatusNumber());
        }
        return;
    }
    if (!systemAudioInput) {
        if (shouldLogSample("systemNoInput")) logDebug("Coordinator", "No systemAudioInput available");
        return;
    }
    if (!systemAudioInput->isReadyForMoreMediaData()) return;
    const MediaTime time = buffer.pts;
    if (!time.isNumeric() || time < MediaTime::zero()) return;

    // Fixed: the configuration's system volume applies to the mixed track only.
    boostInPlace(buffer, 2.0f);

    if (!startSessionIfNeeded(time)) return;
    if (!sessionStartTime || time < *sessionStartTime) return;

    ContinuityInput input(*systemAudioInput);
    if (systemAudioContinuity->append(buffer, input)) {
        lastSystemAudioTime = time;
        int64_t count = 0;
        coordinator_.updateStatus([&](RecordingStatus& s) {
            s.audioSamplesWritten += 1;
            count = s.audioSamplesWritten;
        });
        if (count % 100 == 1)
            logDebug("Coordinator", "✅ Written {} audio samples, PTS: {}s", count, time.seconds());
        return;
    }
    if (assetWriter->status() == AssetWriterStatus::writing) {
        if (shouldLogSample("systemAppendRefused")) {
            logError("Coordinator", "Failed to append system audio sample at {}s (writer still writing)",
                     time.seconds());
            if (auto error = assetWriter->errorDescription())
                logError("Coordinator", "Writer error: {}", *error);
        }
        return;
    }
    const std::string description = writerErrorDescription();
    coordinator_.resilience().runWriterFailureShutdown(
        {"system audio append",
         {fmt::format("❌ Writer failed during system audio append (status: {}): {}", writerStatusNumber(),
                      description),
          "Full error details: " + writerFullErrorText()},
         true,
         "System audio append failed: ",
         " (system audio)"},
        description);
}

// MARK: - Mixed audio

void MasterWriterPipeline::writeMixedAudio(const AudioBuffer& buffer) {
    if (!assetWriter) return;
    auto mixedFailure = [this] {
        const std::string description = writerErrorDescription();
        coordinator_.resilience().runWriterFailureShutdown(
            {"mixed audio",
             {"❌ AssetWriter FAILED (mixed audio) - Error: " + description},
             true,
             "Writer failed (mixed audio): ",
             " (mixed audio)"},
            description);
    };
    // With microphone and system audio both on, this is the only audio path: it must notice a
    // failed writer itself.
    if (assetWriter->status() == AssetWriterStatus::failed) {
        mixedFailure();
        return;
    }
    // The mixer's stop flush (up to half a second of blocks timed after the stop) is cut by the
    // writer's session end, set before the mixer stops.
    if (assetWriter->status() != AssetWriterStatus::writing || !mixedAudioInput || !sessionStarted) return;

    for (int attempt = 0; attempt < mixedAudioReadyAttempts && !mixedAudioInput->isReadyForMoreMediaData();
         ++attempt) {
        coordinator_.environment_.sleep(std::chrono::milliseconds(1));
    }
    if (!mixedAudioInput->isReadyForMoreMediaData()) return;
    // The buffer keeps the mixer's own format: the writer converts it to the track's rate.
    if (!mixedAudioInput->append(buffer)) {
        if (assetWriter->status() == AssetWriterStatus::failed) mixedFailure();
        return;
    }
    coordinator_.updateStatus([](RecordingStatus& s) { s.audioSamplesWritten += 1; });
}

}  // namespace doziv
