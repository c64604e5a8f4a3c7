// Graceful stop: the stop used at power-off, session end and quit. It never throws; every failure
// ends in a cleaned-up session and no result, and a finish that runs out of time leaves the session
// finalizing so its late completion (or the next launch) can still save the take.
#include "Coordinator/FinalizeResumeOnceGate.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Utilities/Log.h"

#include <system_error>

namespace doziv {

using namespace std::chrono_literals;

namespace {
std::optional<uint64_t> byteSize(const std::filesystem::path& url) {
    std::error_code error;
    auto size = std::filesystem::file_size(url, error);
    if (error) return std::nullopt;
    return size;
}

void logWriterError(const std::shared_ptr<RecordingCoordinator::MasterWriter>& writer) {
    if (auto error = writer->errorDescription()) logError("Coordinator", "Writer error: {}", *error);
}
}  // namespace

std::future<std::optional<RecordingCoordinator::Path>> RecordingCoordinator::stopRecordingGracefully() {
    auto self = shared_from_this();
    return std::async(std::launch::async, [self] { return self->performStopRecordingGracefully(); });
}

bool RecordingCoordinator::anyInputReadyForMoreMediaData() const {
    std::lock_guard guard(writerFieldsLock);
    for (auto* input :
         {&videoInput, &cameraInput, &microphoneAudioInput, &systemAudioInput, &mixedAudioInput}) {
        if (*input && (*input)->isReadyForMoreMediaData()) return true;
    }
    return false;
}

std::optional<RecordingCoordinator::Path> RecordingCoordinator::performStopRecordingGracefully() {
    auto token = tryBeginLifecycleOperation();
    if (!token) return std::nullopt;
    LifecycleGate::Hold hold(lifecycleGate, token);
    try {
        return runGracefulStop();
    } catch (const std::exception& error) {
        // Nothing may escape to the quitting application; settle what is left instead.
        logError("Coordinator", "⚠️ Graceful stop failed: {}", error.what());
        try {
            stateMachine.forceState(RecordingSessionState::error);
            cleanup(false);
            (void)stateMachine.transition(RecordingSessionState::idle);
        } catch (...) {
        }
        return std::nullopt;
    }
}

std::optional<RecordingCoordinator::Path> RecordingCoordinator::runGracefulStop() {
    auto currentWriter = [this] {
        std::lock_guard guard(writerFieldsLock);
        return assetWriter;
    };
    // Ends a failed stop: released, idle, the partial master salvaged or deleted.
    auto abandon = [this](const Path& outputURL, const std::string& line,
                          const std::shared_ptr<MasterWriter>& writer) -> std::optional<Path> {
        stateMachine.forceState(RecordingSessionState::error);
        cleanup(false);
        (void)stateMachine.transition(RecordingSessionState::idle);
        logError("Coordinator", "{}", line);
        logWriterError(writer);
        removePartialOutputFile(outputURL);
        return std::nullopt;
    };

    auto state = stateMachine.state();
    auto writer = currentWriter();
    if (state == RecordingSessionState::error) return runGracefulErrorStateStop();
    if (writer && writer->status() != AssetWriterStatus::writing) {
        auto status = writer->status();
        logWarning("Coordinator",
                   "⚠️ Writer not in writing state at stopRecordingGracefully start (status: {})",
                   static_cast<int>(status));
        if (writer->errorDescription()) logError("Coordinator", "Writer error: {}", writerFullErrorText());
        stopSourcesForStop();
        if (diskSpaceMonitor) diskSpaceMonitor->stopMonitoring();
        Path url = writer->outputURL();
        cleanup(false);
        stateMachine.forceState(RecordingSessionState::error);
        (void)stateMachine.transition(RecordingSessionState::idle);
        if (status == AssetWriterStatus::failed || status == AssetWriterStatus::cancelled)
            removePartialOutputFile(url);
        return std::nullopt;
    }
    if (state != RecordingSessionState::recording && state != RecordingSessionState::paused)
        return std::nullopt;
    if (!stateMachine.transition(RecordingSessionState::stopping)) return std::nullopt;

    // Sources. The mixer and focus zoom keep running until the clean-up.
    logInfo("Coordinator", "Gracefully stopping recording");
    reportMicSilenceAtStopIfNeeded();
    if (diskSpaceMonitor) diskSpaceMonitor->stopMonitoring();
    endWriterSessionAtStop();
    stopSourcesForStop();
    environment_.sleep(200ms);

    int drained = drainPendingFrames();
    if (drained > 0) logInfo("Coordinator", "✅ Processed {} pending frames during graceful stop", drained);

    writer = currentWriter();
    if (!writer) {
        // Nothing is left to finish: end idle so the next start (or the termination loop) is not
        // held up by a session that cannot be stopped any further.
        logWarning("Coordinator",
                   "⚠️ No writer after pending frame processing (graceful stop) - settling to "
                   ".idle");
        stateMachine.forceState(RecordingSessionState::error);
        cleanup(false);
        (void)stateMachine.transition(RecordingSessionState::idle);
        return std::nullopt;
    }
    const Path outputURL = writer->outputURL();
    // Ends the session without a master: nothing was worth keeping.
    auto endWithoutMaster = [&]() -> std::optional<Path> {
        cleanup(false);
        (void)stateMachine.transition(RecordingSessionState::idle);
        removePartialOutputFile(outputURL);
        return std::nullopt;
    };
    if (stateMachine.state() == RecordingSessionState::error) {
        logWarning("Coordinator",
                   "⚠️ Recording already in error state after pending frame processing (graceful "
                   "stop), "
                   "cleaning up gracefully");
        return endWithoutMaster();
    }
    if (writer->status() != AssetWriterStatus::writing) {
        return abandon(outputURL,
                       fmt::format("⚠️ Writer not in writing state before finishWriting (graceful stop) "
                                   "(status: {})",
                                   static_cast<int>(writer->status())),
                       writer);
    }

    // Close the inputs and wait (at most 40 × 50 ms) until none asks for more.
    onWriterQueueSync([&] { markInputsFinished(); });
    logInfo("Coordinator", "All inputs marked as finished (graceful stop)");
    int pauses = 0;
    while (writer->status() == AssetWriterStatus::writing) {
        if (!anyInputReadyForMoreMediaData()) {
            logInfo("Coordinator", "✅ All inputs ready for finishWriting() (graceful stop) (waited {}ms)",
                    pauses * 50);
            break;
        }
        environment_.sleep(50ms);
        if (++pauses == 40) {
            logWarning("Coordinator",
                       "⚠️ Timeout waiting for inputs to be ready after markAsFinished() "
                       "(graceful "
                       "stop), "
                       "proceeding anyway");
            break;
        }
    }
    if (writer->status() != AssetWriterStatus::writing) {
        return abandon(outputURL,
                       fmt::format("⚠️ Writer failed after markAsFinished() wait (graceful stop) "
                                   "(status: {})",
                                   static_cast<int>(writer->status())),
                       writer);
    }

    (void)stateMachine.transition(RecordingSessionState::finalizing);
    if (status().videoFramesWritten == 0) {
        logError("Coordinator",
                 "❌ CRITICAL: 0 video frames written (graceful stop) - aborting finishWriting()");
        stateMachine.forceState(RecordingSessionState::error);
        cancelCurrentWriterIfStorageIsOwned();
        return endWithoutMaster();
    }
    if (writer->status() != AssetWriterStatus::writing) {
        return abandon(outputURL,
                       fmt::format("⚠️ Writer failed immediately before finishWriting() (graceful stop) "
                                   "(status: {})",
                                   static_cast<int>(writer->status())),
                       writer);
    }
    std::shared_ptr<CameraSidecar> sidecar;
    {
        std::lock_guard guard(cameraSidecarLock);
        sidecar = cameraSidecarWriter_;
    }
    if (sidecar && !sidecar->finish(sessionStartTime, std::chrono::seconds(10)))
        setLastCameraSidecarURL(std::nullopt);

    const double timeout = RecordingSalvagePolicy::finishWritingTimeout(byteSize(outputURL));
    const auto timeoutNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(timeout));
    const auto session = recordingStorageSession;
    auto self = shared_from_this();

    auto completion = [self, writer, outputURL, session](bool timedOut) -> std::optional<Path> {
        if (auto settled = self->settleCompletionOfReplacedSession(writer, outputURL, session, timedOut))
            return *settled ? std::optional<Path>(outputURL) : std::nullopt;
        const uint64_t size = byteSize(outputURL).value_or(0);
        if (writer->status() == AssetWriterStatus::completed && size > 0) {
            try {
                self->finishManagedStorage(outputURL, session);
            } catch (...) {
                self->markManagedRecovery(session);
                self->cleanup(false);
                self->stateMachine.forceState(RecordingSessionState::idle);
                return std::nullopt;
            }
            (void)self->stateMachine.transition(RecordingSessionState::completed);
            const double duration = self->recordedDuration();
            if (!timedOut) {
                self->sendEvent(RecordingSessionEvent::Stopped{duration, size});
                self->sendEvent(RecordingSessionEvent::Finalized{outputURL});
            } else {
                self->sendEvent(RecordingSessionEvent::FinalizedAfterTimeout{outputURL});
            }
            self->cleanup(false);
            self->updateStatus([&](RecordingStatus& s) {
                s.isRecording = false;
                s.duration = duration;
                s.isDegraded = false;
                s.degradedSources.clear();
            });
            (void)self->stateMachine.transition(RecordingSessionState::idle);
            return outputURL;
        }
        // An unfinished writer or an empty file: the partial stays where it is, for recovery.
        self->markManagedRecovery(session);
        if (self->hasThrownStopError) {
            logError("Coordinator",
                     "⚠️ Writer failed in finishWriting callback (graceful), but error already "
                     "thrown in "
                     "stopRecording() - cleaning up gracefully");
            self->cleanup(false);
            self->stateMachine.forceState(RecordingSessionState::error);
        } else {
            logError("Coordinator", "⚠️ Writer failed in finishWriting callback (graceful): {}",
                     writer->errorDescription().value_or("Unknown error"));
            self->stateMachine.forceState(RecordingSessionState::error);
            self->cleanup(false);
        }
        (void)self->stateMachine.transition(RecordingSessionState::idle);
        return std::nullopt;
    };

    try {
        return FinalizeResumeOnceGate::awaitCompletion<std::optional<Path>>(
            std::make_exception_ptr(RecordingError(RecordingErrorCode::finalizationTimeout)),
            [this, timeoutNs](FinalizeResumeOnceGate::Fire fire) {
                environment_.scheduleAfter(timeoutNs, std::move(fire));
            },
            nullptr, [writer](FinalizeResumeOnceGate::Done done) { writer->finishWriting(std::move(done)); },
            completion);
    } catch (const RecordingError&) {
        // The writer, the project state and the active-recording marker stay for the late completion or
        // for recovery at the next launch.
        logWarning("Coordinator", "Graceful finalization timed out; recording kept for recovery");
        return std::nullopt;
    }
}

std::optional<RecordingCoordinator::Path> RecordingCoordinator::runGracefulErrorStateStop() {
    logWarning("Coordinator",
               "⚠️ Recording already in error state (graceful stop), cleaning up gracefully");
    std::shared_ptr<MasterWriter> writer;
    {
        std::lock_guard guard(writerFieldsLock);
        writer = assetWriter;
    }
    std::string message = "Recording failed during capture";
    if (writer && writer->errorDescription()) message = *writer->errorDescription();
    logInfo("Coordinator", "Error message captured: {}", message);
    stopSourcesForStop();
    if (diskSpaceMonitor) diskSpaceMonitor->stopMonitoring();
    std::optional<Path> url;
    if (writer) url = writer->outputURL();
    const bool maySalvage = !writer || writer->status() != AssetWriterStatus::completed;

    auto outcome = finalizeStillWritingWriterAfterError();
    switch (outcome.kind) {
        case ErrorStateFinalizeOutcomeKind::finalized:
            try {
                finishManagedStorage(outcome.url, recordingStorageSession);
            } catch (...) {
                try {
                    RecordingProjectStorage::mark(RecordingProjectStorage::CaptureState::recoveryRequired,
                                                  outcome.url);
                } catch (...) {
                }
                cleanup(false);
                stateMachine.forceState(RecordingSessionState::idle);
                return std::nullopt;
            }
            cleanup(false);
            (void)stateMachine.transition(RecordingSessionState::idle);
            updateStatus([](RecordingStatus& s) { s.isRecording = false; });
            logInfo("Coordinator", "✅ Error-state graceful stop finalized a playable recording: {}",
                    outcome.url.filename().string());
            return outcome.url;
        case ErrorStateFinalizeOutcomeKind::timedOut:
            // The active-recording marker stays on disk, so the next launch offers the take for recovery.
            cleanup(true);
            (void)stateMachine.transition(RecordingSessionState::idle);
            return std::nullopt;
        default:
            cleanup(false);
            (void)stateMachine.transition(RecordingSessionState::idle);
            if (maySalvage) removePartialOutputFile(url);
            return std::nullopt;
    }
}

}  // namespace doziv
