// Stop recording: sources off, pending frames drained, inputs closed, camera sidecar finished, then
// the writer finish. Every failure after the sources stopped settles the session and the partial file.
#include "Coordinator/FinalizeResumeOnceGate.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"

#include <thread>

namespace doziv {

using namespace std::chrono_literals;

void RecordingCoordinator::onWriterQueueSync(const std::function<void()>& work) {
    if (writerQueue.isCurrent()) {
        work();
    } else {
        writerQueue.sync(work);
    }
}

void RecordingCoordinator::stopSourcesForStop() {
    if (audioCaptureManager) audioCaptureManager->stop();
    if (screenCaptureManager) screenCaptureManager->stop();
    stopSystemAudioCapture();
    if (cameraCaptureManager) cameraCaptureManager->stop();
}

void RecordingCoordinator::endWriterSessionAtStop() {
    const MediaTime stopTime = timestampSynchronizer->currentPresentationClockTime();
    if (!stopTime.isNumeric()) return;
    onWriterQueueSync([&] {
        std::shared_ptr<MasterWriter> writer;
        {
            std::lock_guard guard(writerFieldsLock);
            writer = assetWriter;
        }
        if (!writer || !sessionStarted) return;
        writer->endSession(stopTime);
        logInfo("Coordinator", "Writer session ends at {:.3f}s", stopTime.seconds());
    });
}

void RecordingCoordinator::markInputsFinished() {
    std::lock_guard guard(writerFieldsLock);
    for (auto* input :
         {&videoInput, &cameraInput, &microphoneAudioInput, &systemAudioInput, &mixedAudioInput}) {
        if (*input) (*input)->markAsFinished();
    }
}

void RecordingCoordinator::failStop(const std::string& underlying, const Path& outputURL, const char* logLine,
                                    bool removePartial) {
    stateMachine.forceState(RecordingSessionState::error);
    cleanup(false);
    (void)stateMachine.transition(RecordingSessionState::idle);
    if (logLine) logError("Coordinator", "{}", logLine);
    if (removePartial) removePartialOutputFile(outputURL);
    hasThrownStopError = true;
    throw RecordingError::writerFinishFailed(underlying, std::make_exception_ptr(EngineError(underlying)));
}

RecordingCoordinator::Path RecordingCoordinator::performStopRecording() {
    traceState("stopRecording:ENTER", __FILE__, __LINE__);
    auto token = beginLifecycleOperation("⚠️ DEFENSIVE: Stale lifecycle lock detected (>");
    if (!token) throw RecordingError(RecordingErrorCode::notRecording);
    auto exit = [&] {
        settleStateAfterStopIfStranded();
        endLifecycleOperation(*token);
    };
    try {
        Path result;
        auto state = stateMachine.state();
        std::shared_ptr<MasterWriter> writer;
        {
            std::lock_guard guard(writerFieldsLock);
            writer = assetWriter;
        }
        if (state == RecordingSessionState::error) {
            result = runErrorStateStop();
        } else if (writer && writer->status() != AssetWriterStatus::writing) {
            auto status = writer->status();
            logWarning("Coordinator",
                       "⚠️ Writer not in writing state at stopRecording start (status: {})",
                       static_cast<int>(status));
            auto error = writer->errorDescription();
            if (error) logError("Coordinator", "Writer error: {}", *error);
            stopSourcesForStop();
            if (diskSpaceMonitor) diskSpaceMonitor->stopMonitoring();
            Path url = writer->outputURL();
            cleanup(false);
            stateMachine.forceState(RecordingSessionState::error);
            (void)stateMachine.transition(RecordingSessionState::idle);
            if (status == AssetWriterStatus::failed || status == AssetWriterStatus::cancelled)
                removePartialOutputFile(url);
            std::string text = error.value_or("Recording failed during capture");
            throw RecordingError::writerFinishFailed(text, std::make_exception_ptr(EngineError(text)));
        } else if (state == RecordingSessionState::idle || state == RecordingSessionState::cancelled) {
            throw RecordingError(RecordingErrorCode::notRecording);
        } else if (state == RecordingSessionState::stopping || state == RecordingSessionState::finalizing) {
            logWarning("Coordinator",
                       "⚠️ stopRecording() called while already {} - ignoring duplicate call",
                       rawValue(state));
            throw RecordingError(RecordingErrorCode::notRecording);
        } else if (state == RecordingSessionState::completed) {
            if (!currentConfiguration) throw RecordingError(RecordingErrorCode::notRecording);
            Path url = currentConfiguration->outputURL;
            finishManagedStorage(url, recordingStorageSession);
            logWarning("Coordinator",
                       "⚠️ stopRecording() called after completion - returning existing URL");
            result = url;
        } else {
            if (!stateMachine.transition(RecordingSessionState::stopping)) {
                traceState("stopRecording:TRANSITION_FAILED", __FILE__, __LINE__);
                throw RecordingError(RecordingErrorCode::notRecording);
            }
            traceState("stopRecording:STOPPING", __FILE__, __LINE__);
            logInfo("Coordinator", "Stopping recording - beginning shutdown sequence");
            result = runNormalStop();
        }
        exit();
        return result;
    } catch (...) {
        exit();
        throw;
    }
}

RecordingCoordinator::Path RecordingCoordinator::runNormalStop() {
    reportMicSilenceAtStopIfNeeded();
    if (diskSpaceMonitor) diskSpaceMonitor->stopMonitoring();
    // Before the sources stop and the mixer flushes what its inputs still hold.
    endWriterSessionAtStop();
    stopSourcesForStop();
    std::shared_ptr<SimpleAudioMixer> mixer;
    {
        std::lock_guard guard(writerFieldsLock);
        mixer = simpleAudioMixer;
    }
    if (mixer) {
        mixer->stop();
        logInfo("Coordinator", "✅ SimpleAudioMixer stopped");
    }
    logInfo("Coordinator", "Waiting for buffers to drain (0.5s)...");
    environment_.sleep(500ms);

    // Drain: the frames still queued for the writer are written, not lost.
    int64_t waiting = 0;
    {
        std::lock_guard guard(frameQueueLock);
        waiting = static_cast<int64_t>(pendingFrames.size());
    }
    int drained = 0;
    writerQueue.sync([&] { drained = drainPendingFrames(); });
    lastStopPendingFrameCount_ = waiting;
    if (drained > 0) logInfo("Coordinator", "✅ Processed {} pending frames during drain", drained);
    logInfo("Coordinator", "Buffer drain completed");

    std::shared_ptr<MasterWriter> writer;
    {
        std::lock_guard guard(writerFieldsLock);
        writer = assetWriter;
    }
    Path configuredURL = currentConfiguration ? currentConfiguration->outputURL : Path();
    if (!writer) {
        stateMachine.forceState(RecordingSessionState::error);
        throw RecordingError(RecordingErrorCode::notRecording);
    }
    const Path outputURL = writer->outputURL();
    if (stateMachine.state() == RecordingSessionState::error) {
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
    int64_t framesWritten = status().videoFramesWritten;
    if (framesWritten == 0) {
        logError("Coordinator", "❌ 0 video frames written - cancelling before markAsFinished()");
        stateMachine.forceState(RecordingSessionState::error);
        cancelCurrentWriterIfStorageIsOwned();
        cleanup(false);
        (void)stateMachine.transition(RecordingSessionState::idle);
        removePartialOutputFile(outputURL);
        hasThrownStopError = true;
        throw RecordingError(RecordingErrorCode::noFramesWritten);
    }

    // Close the inputs and wait (at most 40 × 50 ms) until none asks for more.
    onWriterQueueSync([&] { markInputsFinished(); });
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
        environment_.sleep(50ms);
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
    (void)stateMachine.transition(RecordingSessionState::finalizing);
    std::shared_ptr<CameraSidecar> sidecar;
    {
        std::lock_guard guard(cameraSidecarLock);
        sidecar = cameraSidecarWriter_;
    }
    if (sidecar && !sidecar->finish(sessionStartTime, std::chrono::seconds(10)))
        setLastCameraSidecarURL(std::nullopt);
    logInfo("Coordinator", "Waiting for internal buffers to settle...");
    environment_.sleep(300ms);
    size_t cleared = 0;
    {
        std::lock_guard guard(frameQueueLock);
        cleared = pendingFrames.size();
        pendingFrames.clear();
    }
    if (cleared > 0) {
        droppedFrameCount += static_cast<int64_t>(cleared);
        logWarning("Coordinator", "⚠️ Cleared {} remaining pending frames before finishWriting()",
                   cleared);
    }
    writerQueue.sync([] {});
    logInfo("Coordinator", "Writer queue synced before finishWriting()");
    if (writer->status() != AssetWriterStatus::writing) {
        auto line = fmt::format("⚠️ Writer failed immediately before finishWriting() (status: {})",
                                static_cast<int>(writer->status()));
        failStop(writer->errorDescription().value_or("Writer failed before finishWriting()"), outputURL,
                 line.c_str(), true);
    }
    (void)configuredURL;
    return finishWriter(writer, outputURL, recordingStorageSession);
}

RecordingCoordinator::Path RecordingCoordinator::runErrorStateStop() {
    logWarning("Coordinator", "⚠️ Recording already in error state, cleaning up gracefully");
    std::shared_ptr<MasterWriter> writer;
    {
        std::lock_guard guard(writerFieldsLock);
        writer = assetWriter;
    }
    std::string chosen;
    if (recordingError) {
        chosen = *recordingError;
        logInfo("Coordinator", "Using stored error object: {}", chosen);
        if (recordingErrorDetails)
            logInfo("Coordinator", "Full error details (for debugging): {}", *recordingErrorDetails);
    } else if (writer && writer->errorDescription()) {
        chosen = *writer->errorDescription();
        logInfo("Coordinator", "Using writer error (stored error not available): {}", chosen);
    } else {
        chosen = "Recording failed during capture";
        logInfo("Coordinator", "Using generic error (no stored error or writer error available)");
    }
    stopSourcesForStop();
    if (diskSpaceMonitor) diskSpaceMonitor->stopMonitoring();
    std::optional<Path> url;
    if (writer) url = writer->outputURL();
    bool mayRemove = !writer || writer->status() != AssetWriterStatus::completed;
    auto fail = [&](const std::string& text) -> Path {
        throw RecordingError::writerFinishFailed(text, std::make_exception_ptr(EngineError(text)));
    };
    auto outcome = finalizeStillWritingWriterAfterError();
    switch (outcome.kind) {
        case ErrorStateFinalizeOutcomeKind::finalized: {
            auto session = recordingStorageSession;
            try {
                finishManagedStorage(outcome.url, session);
            } catch (const std::exception& error) {
                try {
                    if (RecordingProjectStorage::projectForMaster(outcome.url))
                        RecordingProjectStorage::mark(RecordingProjectStorage::CaptureState::recoveryRequired,
                                                      outcome.url);
                } catch (...) {
                }
                cleanup(false);
                stateMachine.forceState(RecordingSessionState::idle);
                return fail(error.what());
            }
            cleanup(false);
            (void)stateMachine.transition(RecordingSessionState::idle);
            updateStatus([](RecordingStatus& s) { s.isRecording = false; });
            logInfo("Coordinator", "✅ Error-state stop finalized a playable recording: {}",
                    outcome.url.filename().string());
            return outcome.url;
        }
        case ErrorStateFinalizeOutcomeKind::timedOut:
            cleanup(true);
            (void)stateMachine.transition(RecordingSessionState::idle);
            return fail(chosen);
        default:
            cleanup(false);
            (void)stateMachine.transition(RecordingSessionState::idle);
            if (mayRemove) removePartialOutputFile(url);
            return fail(chosen);
    }
}

RecordingCoordinator::ErrorStateFinalizeOutcome RecordingCoordinator::finalizeStillWritingWriterAfterError() {
    auto stored = defaults().object("errorStopFinalizeEnabled");
    if (stored && stored->is_boolean() && !stored->get<bool>()) {
        logWarning("Coordinator",
                   "⚠️ errorStopFinalizeEnabled=false - skipping error-state finalize "
                   "(fast-discard "
                   "branch)");
        return {ErrorStateFinalizeOutcomeKind::notAttempted, {}};
    }
    std::shared_ptr<MasterWriter> writer;
    {
        std::lock_guard guard(writerFieldsLock);
        writer = assetWriter;
    }
    if (!writer || writer->status() != AssetWriterStatus::writing)
        return {ErrorStateFinalizeOutcomeKind::notAttempted, {}};
    if (status().videoFramesWritten < 1) return {ErrorStateFinalizeOutcomeKind::notAttempted, {}};
    Path url = writer->outputURL();
    logWarning("Coordinator",
               "🛟 Error-state stop with a still-writing writer - finalizing {} instead of "
               "discarding",
               url.filename().string());
    environment_.sleep(200ms);
    onWriterQueueSync([&] { markInputsFinished(); });
    std::shared_ptr<CameraSidecar> sidecar;
    {
        std::lock_guard guard(cameraSidecarLock);
        sidecar = cameraSidecarWriter_;
    }
    if (sidecar && !sidecar->finish(sessionStartTime, std::chrono::seconds(10)))
        setLastCameraSidecarURL(std::nullopt);
    auto timedOut = std::make_shared<std::atomic<bool>>(false);
    try {
        return FinalizeResumeOnceGate::awaitCompletion<ErrorStateFinalizeOutcome>(
            std::make_exception_ptr(RecordingError(RecordingErrorCode::finalizationTimeout)),
            [this](FinalizeResumeOnceGate::Fire fire) { environment_.scheduleAfter(60s, std::move(fire)); },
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
