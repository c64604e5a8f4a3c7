// Stop recording: sources off, pending frames drained, inputs closed, camera sidecar finished, then
// the writer finish. Every failure after the sources stopped settles the session and the partial file.
#include "Coordinator/FinalizeResumeOnceGate.h"
#include "Coordinator/ManagedStorageSettlement.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Coordinator/StopSequence.h"
#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"

#include <thread>

namespace doziv {

using namespace std::chrono_literals;

void StopSequence::stopSourcesForStop() {
    if (coordinator_.audioCaptureManager) coordinator_.audioCaptureManager->stop();
    if (coordinator_.screenCaptureManager) coordinator_.screenCaptureManager->stop();
    coordinator_.stopSystemAudioCapture();
    if (coordinator_.cameraCaptureManager) coordinator_.cameraCaptureManager->stop();
}

void StopSequence::endWriterSessionAtStop() {
    MediaTime stopTime = coordinator_.timestampSynchronizer->currentPresentationClockTime();
    if (!stopTime.isNumeric()) return;
    // A take stopped while paused ends where the pause began: the paused span is not part of it.
    if (auto mark = coordinator_.pipeline_->pauseMark(); mark && mark->recordingTime < stopTime)
        stopTime = mark->recordingTime;
    coordinator_.pipeline_->onQueueSync([&] {
        coordinator_.pipeline_->setAudioStopTime(stopTime);
        auto writer = coordinator_.pipeline_->writer();
        if (!writer || !coordinator_.pipeline_->timeline().sessionStarted) return;
        writer->endSession(stopTime);
        logInfo("Coordinator", "Writer session ends at {:.3f}s", stopTime.seconds());
    });
}

void StopSequence::stopMixerForStop() {
    if (auto mixer = coordinator_.pipeline_->mixer()) {
        mixer->stop();
        logInfo("Coordinator", "✅ SimpleAudioMixer stopped");
    }
}

int StopSequence::drainWriterQueueForStop() {
    int drained = 0;
    coordinator_.pipeline_->queue().sync([&] {
        drained = coordinator_.pipeline_->drainPendingFrames();
        // The sources and the mixer have stopped and their last buffers are in: the microphone track
        // reaches the stop.
        coordinator_.pipeline_->bridgeMicrophoneToStop();
    });
    return drained;
}

void StopSequence::abandonEmptyTake(const Path& outputURL) {
    const auto session = coordinator_.session_.storage;
    std::shared_ptr<CameraSidecar> sidecar;
    {
        std::lock_guard guard(coordinator_.cameraSidecarLock);
        sidecar = coordinator_.cameraSidecarWriter_;
    }
    coordinator_.cancelCurrentWriterIfStorageIsOwned();
    coordinator_.cleanup(false);
    // Settled like a cancelled take: a project that holds nothing is removed, not offered for recovery.
    ManagedStorageSettlement::settleCancelled(session, sidecar);
    if (!session) coordinator_.removePartialOutputFile(outputURL);
}

void StopSequence::markInputsFinished() {
    const auto tracks = coordinator_.pipeline_->tracks();
    for (const auto* input :
         {&tracks.video, &tracks.camera, &tracks.microphone, &tracks.systemAudio, &tracks.mixedAudio}) {
        if (*input) (*input)->markAsFinished();
    }
}

void StopSequence::failStop(const std::string& underlying, const Path& outputURL, const char* logLine,
                            bool removePartial) {
    coordinator_.stateMachine.forceState(RecordingSessionState::error);
    coordinator_.cleanup(false);
    (void)coordinator_.stateMachine.transition(RecordingSessionState::idle);
    if (logLine) logError("Coordinator", "{}", logLine);
    if (removePartial) coordinator_.removePartialOutputFile(outputURL);
    coordinator_.hasThrownStopError = true;
    throw RecordingError::writerFinishFailed(
        underlying, std::make_exception_ptr(RecordingCoordinator::EngineError(underlying)));
}

StopSequence::Path StopSequence::runNormalStop() {
    coordinator_.microphone_->reportSilenceAtStopIfNeeded();
    if (coordinator_.diskSpaceMonitor) coordinator_.diskSpaceMonitor->stopMonitoring();
    // Before the sources stop and the mixer flushes what its inputs still hold.
    endWriterSessionAtStop();
    stopSourcesForStop();
    stopMixerForStop();
    logInfo("Coordinator", "Waiting for buffers to drain (0.5s)...");
    coordinator_.environment_.sleep(500ms);

    // Drain: the frames still queued for the writer are written, not lost.
    const auto waiting = static_cast<int64_t>(coordinator_.pipeline_->pendingFrameCount());
    const int drained = drainWriterQueueForStop();
    coordinator_.lastStopPendingFrameCount_ = waiting;
    if (drained > 0) logInfo("Coordinator", "✅ Processed {} pending frames during drain", drained);
    logInfo("Coordinator", "Buffer drain completed");

    auto writer = coordinator_.pipeline_->writer();
    Path configuredURL =
        coordinator_.session_.configuration ? coordinator_.session_.configuration->outputURL : Path();
    if (!writer) {
        coordinator_.stateMachine.forceState(RecordingSessionState::error);
        throw RecordingError(RecordingErrorCode::notRecording);
    }
    const Path outputURL = writer->outputURL();
    if (coordinator_.stateMachine.state() == RecordingSessionState::error) {
        logWarning("Coordinator",
                   "⚠️ Recording already in error state after pending frame processing, cleaning "
                   "up "
                   "gracefully");
        failStop(writer->errorDescription().value_or("Recording failed during capture"), outputURL, nullptr,
                 true);
    }
    if (writer->status() != AssetWriterStatus::writing) {
        auto text = writer->errorDescription().value_or("Writer failed during recording");
        auto line = fmt::format("⚠️ Writer not in writing state before finishWriting (status: {})",
                                static_cast<int>(writer->status()));
        failStop(text, outputURL, line.c_str(), true);
    }
    int64_t framesWritten = coordinator_.status().videoFramesWritten;
    if (framesWritten == 0) {
        logError("Coordinator", "❌ 0 video frames written - cancelling before markAsFinished()");
        coordinator_.stateMachine.forceState(RecordingSessionState::error);
        abandonEmptyTake(outputURL);
        (void)coordinator_.stateMachine.transition(RecordingSessionState::idle);
        coordinator_.hasThrownStopError = true;
        throw RecordingError(RecordingErrorCode::noFramesWritten);
    }

    // Close the inputs and wait (at most 40 × 50 ms) until none asks for more.
    coordinator_.pipeline_->onQueueSync([&] { markInputsFinished(); });
    logInfo("Coordinator", "All inputs marked as finished");
    int pauses = 0;
    const char* waitFailure = nullptr;
    while (writer->status() == AssetWriterStatus::writing && anyInputReadyForMoreMediaData()) {
        if (pauses == 40) {
            logWarning("Coordinator",
                       "⚠️ Timeout waiting for inputs to be ready after markAsFinished(), "
                       "proceeding anyway");
            break;
        }
        coordinator_.environment_.sleep(50ms);
        ++pauses;
        if (writer->status() != AssetWriterStatus::writing) {
            waitFailure = "Writer failed after marking inputs as finished";
            break;
        }
    }
    if (!waitFailure && writer->status() == AssetWriterStatus::writing && pauses < 40)
        logInfo("Coordinator", "✅ All inputs ready for finishWriting() (waited {}ms)", pauses * 50);
    if (!waitFailure && writer->status() != AssetWriterStatus::writing)
        waitFailure = "Writer failed while waiting for inputs to be ready";
    if (waitFailure) {
        auto line = fmt::format("⚠️ Writer failed after markAsFinished() wait (status: {})",
                                static_cast<int>(writer->status()));
        failStop(writer->errorDescription().value_or(waitFailure), outputURL, line.c_str(), true);
    }

    // Camera sidecar and final sync.
    (void)coordinator_.stateMachine.transition(RecordingSessionState::finalizing);
    std::shared_ptr<CameraSidecar> sidecar;
    {
        std::lock_guard guard(coordinator_.cameraSidecarLock);
        sidecar = coordinator_.cameraSidecarWriter_;
    }
    if (sidecar && !sidecar->finish(coordinator_.pipeline_->sessionStart(), std::chrono::seconds(10)))
        coordinator_.setLastCameraSidecarURL(std::nullopt);
    logInfo("Coordinator", "Waiting for internal buffers to settle...");
    coordinator_.environment_.sleep(300ms);
    if (const int64_t cleared = coordinator_.pipeline_->trimPendingFrames(0); cleared > 0) {
        logWarning("Coordinator", "⚠️ Cleared {} remaining pending frames before finishWriting()",
                   cleared);
    }
    coordinator_.pipeline_->queue().sync([] {});
    logInfo("Coordinator", "Writer queue synced before finishWriting()");
    if (writer->status() != AssetWriterStatus::writing) {
        auto line = fmt::format("⚠️ Writer failed immediately before finishWriting() (status: {})",
                                static_cast<int>(writer->status()));
        failStop(writer->errorDescription().value_or("Writer failed before finishWriting()"), outputURL,
                 line.c_str(), true);
    }
    (void)configuredURL;
    return finishWriter(writer, outputURL, coordinator_.session_.storage);
}

StopSequence::Path StopSequence::runErrorStateStop() {
    logWarning("Coordinator", "⚠️ Recording already in error state, cleaning up gracefully");
    auto writer = coordinator_.pipeline_->writer();
    std::string chosen;
    if (coordinator_.session_.error) {
        chosen = *coordinator_.session_.error;
        logInfo("Coordinator", "Using stored error object: {}", chosen);
        if (coordinator_.session_.errorDetails)
            logInfo("Coordinator", "Full error details (for debugging): {}",
                    *coordinator_.session_.errorDetails);
    } else if (writer && writer->errorDescription()) {
        chosen = *writer->errorDescription();
        logInfo("Coordinator", "Using writer error (stored error not available): {}", chosen);
    } else {
        chosen = "Recording failed during capture";
        logInfo("Coordinator", "Using generic error (no stored error or writer error available)");
    }
    stopSourcesForStop();
    if (coordinator_.diskSpaceMonitor) coordinator_.diskSpaceMonitor->stopMonitoring();
    std::optional<Path> url;
    if (writer) url = writer->outputURL();
    bool mayRemove = !writer || writer->status() != AssetWriterStatus::completed;
    auto fail = [&](const std::string& text) -> Path {
        throw RecordingError::writerFinishFailed(
            text, std::make_exception_ptr(RecordingCoordinator::EngineError(text)));
    };
    auto outcome = finalizeStillWritingWriterAfterError();
    switch (outcome.kind) {
        case ErrorStateFinalizeOutcomeKind::finalized: {
            auto session = coordinator_.session_.storage;
            try {
                ManagedStorageSettlement::finish(outcome.url, session);
            } catch (const std::exception& error) {
                try {
                    if (RecordingProjectStorage::projectForMaster(outcome.url))
                        RecordingProjectStorage::mark(RecordingProjectStorage::CaptureState::recoveryRequired,
                                                      outcome.url);
                } catch (...) {
                }
                coordinator_.cleanup(false);
                coordinator_.stateMachine.forceState(RecordingSessionState::idle);
                return fail(error.what());
            }
            coordinator_.cleanup(false);
            (void)coordinator_.stateMachine.transition(RecordingSessionState::idle);
            coordinator_.updateStatus([](RecordingStatus& s) { s.isRecording = false; });
            logInfo("Coordinator", "✅ Error-state stop finalized a playable recording: {}",
                    outcome.url.filename().string());
            return outcome.url;
        }
        case ErrorStateFinalizeOutcomeKind::timedOut:
            coordinator_.cleanup(true);
            (void)coordinator_.stateMachine.transition(RecordingSessionState::idle);
            return fail(chosen);
        default:
            coordinator_.cleanup(false);
            (void)coordinator_.stateMachine.transition(RecordingSessionState::idle);
            if (mayRemove) coordinator_.removePartialOutputFile(url);
            return fail(chosen);
    }
}

StopSequence::ErrorStateFinalizeOutcome StopSequence::finalizeStillWritingWriterAfterError() {
    auto stored = coordinator_.defaults().object("errorStopFinalizeEnabled");
    if (stored && stored->is_boolean() && !stored->get<bool>()) {
        logWarning("Coordinator",
                   "⚠️ errorStopFinalizeEnabled=false - skipping error-state finalize "
                   "(fast-discard "
                   "branch)");
        return {ErrorStateFinalizeOutcomeKind::notAttempted, {}};
    }
    auto writer = coordinator_.pipeline_->writer();
    if (!writer || writer->status() != AssetWriterStatus::writing)
        return {ErrorStateFinalizeOutcomeKind::notAttempted, {}};
    if (coordinator_.status().videoFramesWritten < 1)
        return {ErrorStateFinalizeOutcomeKind::notAttempted, {}};
    Path url = writer->outputURL();
    logWarning("Coordinator",
               "🛟 Error-state stop with a still-writing writer - finalizing {} instead of "
               "discarding",
               url.filename().string());
    coordinator_.environment_.sleep(200ms);
    coordinator_.pipeline_->onQueueSync([&] { markInputsFinished(); });
    std::shared_ptr<CameraSidecar> sidecar;
    {
        std::lock_guard guard(coordinator_.cameraSidecarLock);
        sidecar = coordinator_.cameraSidecarWriter_;
    }
    if (sidecar && !sidecar->finish(coordinator_.pipeline_->sessionStart(), std::chrono::seconds(10)))
        coordinator_.setLastCameraSidecarURL(std::nullopt);
    auto timedOut = std::make_shared<std::atomic<bool>>(false);
    try {
        return FinalizeResumeOnceGate::awaitCompletion<ErrorStateFinalizeOutcome>(
            std::make_exception_ptr(RecordingError(RecordingErrorCode::finalizationTimeout)),
            [this](FinalizeResumeOnceGate::Fire fire) {
                coordinator_.environment_.scheduleAfter(60s, std::move(fire));
            },
            [timedOut] {
                *timedOut = true;
                logWarning("Coordinator",
                           "⚠️ Error-state finalize timed out after 60s - leaving the file in "
                           "place");
            },
            [writer](FinalizeResumeOnceGate::Done done) { writer->finishWriting(std::move(done)); },
            [writer, url](bool late) -> ErrorStateFinalizeOutcome {
                auto status = writer->status();
                if (late) {
                    logInfo("Coordinator", "ℹ️ Error-state finalize completed after timeout (status: {})",
                            static_cast<int>(status));
                    return {ErrorStateFinalizeOutcomeKind::timedOut, {}};
                }
                if (status == AssetWriterStatus::completed) {
                    logInfo("Coordinator", "✅ Error-state finalize succeeded: {}", url.filename().string());
                    return {ErrorStateFinalizeOutcomeKind::finalized, url};
                }
                logError("Coordinator", "⚠️ Error-state finalize failed (status: {}): {}",
                         static_cast<int>(status), writer->errorDescription().value_or("unknown"));
                return {ErrorStateFinalizeOutcomeKind::failed, {}};
            });
    } catch (const RecordingError&) {
        return {ErrorStateFinalizeOutcomeKind::timedOut, {}};
    }
}

}  // namespace doziv
