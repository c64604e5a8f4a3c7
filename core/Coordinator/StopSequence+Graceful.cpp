// Graceful stop: the stop used at power-off, session end and quit. It never throws; every failure
// ends in a cleaned-up session and no result, and a finish that runs out of time leaves the session
// finalizing so its late completion (or the next launch) can still save the take.
#include "Coordinator/FinalizeResumeOnceGate.h"
#include "Coordinator/ManagedStorageSettlement.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Coordinator/RecordingSalvagePolicy.h"
#include "Coordinator/StopSequence.h"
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

bool StopSequence::anyInputReadyForMoreMediaData() const {
    const auto tracks = coordinator_.pipeline_->tracks();
    for (const auto* input :
         {&tracks.video, &tracks.camera, &tracks.microphone, &tracks.systemAudio, &tracks.mixedAudio}) {
        if (*input && (*input)->isReadyForMoreMediaData()) return true;
    }
    return false;
}

std::optional<StopSequence::Path> StopSequence::runGracefulStop() {
    auto currentWriter = [this] { return coordinator_.pipeline_->writer(); };
    // Ends a failed stop: released, idle, the partial master salvaged or deleted.
    auto abandon = [this](const Path& outputURL, const std::string& line,
                          const std::shared_ptr<MasterWriter>& writer) -> std::optional<Path> {
        coordinator_.stateMachine.forceState(RecordingSessionState::error);
        coordinator_.cleanup(false);
        (void)coordinator_.stateMachine.transition(RecordingSessionState::idle);
        logError("Coordinator", "{}", line);
        logWriterError(writer);
        coordinator_.removePartialOutputFile(outputURL);
        return std::nullopt;
    };

    auto state = coordinator_.stateMachine.state();
    auto writer = currentWriter();
    if (state == RecordingSessionState::error) return runGracefulErrorStateStop();
    if (writer && writer->status() != AssetWriterStatus::writing) {
        auto status = writer->status();
        logWarning("Coordinator",
                   "⚠️ Writer not in writing state at stopRecordingGracefully start (status: {})",
                   static_cast<int>(status));
        if (writer->errorDescription())
            logError("Coordinator", "Writer error: {}", coordinator_.pipeline_->writerFullErrorText());
        stopSourcesForStop();
        if (coordinator_.diskSpaceMonitor) coordinator_.diskSpaceMonitor->stopMonitoring();
        Path url = writer->outputURL();
        coordinator_.cleanup(false);
        coordinator_.stateMachine.forceState(RecordingSessionState::error);
        (void)coordinator_.stateMachine.transition(RecordingSessionState::idle);
        if (status == AssetWriterStatus::failed || status == AssetWriterStatus::cancelled)
            coordinator_.removePartialOutputFile(url);
        return std::nullopt;
    }
    if (state != RecordingSessionState::recording && state != RecordingSessionState::paused)
        return std::nullopt;
    if (!coordinator_.stateMachine.transition(RecordingSessionState::stopping)) return std::nullopt;

    // Sources, then the mixer: what it still holds is flushed into the writer queue before the finish,
    // as in the normal stop. Focus zoom keeps running until the clean-up.
    logInfo("Coordinator", "Gracefully stopping recording");
    coordinator_.microphone_->reportSilenceAtStopIfNeeded();
    if (coordinator_.diskSpaceMonitor) coordinator_.diskSpaceMonitor->stopMonitoring();
    endWriterSessionAtStop();
    stopSourcesForStop();
    stopMixerForStop();
    coordinator_.environment_.sleep(200ms);

    const int drained = drainWriterQueueForStop();
    if (drained > 0) logInfo("Coordinator", "✅ Processed {} pending frames during graceful stop", drained);

    writer = currentWriter();
    if (!writer) {
        // Nothing is left to finish: end idle so the next start (or the termination loop) is not
        // held up by a session that cannot be stopped any further.
        logWarning("Coordinator",
                   "⚠️ No writer after pending frame processing (graceful stop) - settling to "
                   ".idle");
        coordinator_.stateMachine.forceState(RecordingSessionState::error);
        coordinator_.cleanup(false);
        (void)coordinator_.stateMachine.transition(RecordingSessionState::idle);
        return std::nullopt;
    }
    const Path outputURL = writer->outputURL();
    // Ends the session without a master: nothing was worth keeping.
    auto endWithoutMaster = [&]() -> std::optional<Path> {
        coordinator_.cleanup(false);
        (void)coordinator_.stateMachine.transition(RecordingSessionState::idle);
        coordinator_.removePartialOutputFile(outputURL);
        return std::nullopt;
    };
    if (coordinator_.stateMachine.state() == RecordingSessionState::error) {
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
    coordinator_.pipeline_->onQueueSync([&] { markInputsFinished(); });
    logInfo("Coordinator", "All inputs marked as finished (graceful stop)");
    int pauses = 0;
    while (writer->status() == AssetWriterStatus::writing) {
        if (!anyInputReadyForMoreMediaData()) {
            logInfo("Coordinator", "✅ All inputs ready for finishWriting() (graceful stop) (waited {}ms)",
                    pauses * 50);
            break;
        }
        coordinator_.environment_.sleep(50ms);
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

    (void)coordinator_.stateMachine.transition(RecordingSessionState::finalizing);
    if (coordinator_.status().videoFramesWritten == 0) {
        logError("Coordinator",
                 "❌ CRITICAL: 0 video frames written (graceful stop) - aborting finishWriting()");
        coordinator_.stateMachine.forceState(RecordingSessionState::error);
        abandonEmptyTake(outputURL);
        (void)coordinator_.stateMachine.transition(RecordingSessionState::idle);
        return std::nullopt;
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
        std::lock_guard guard(coordinator_.cameraSidecarLock);
        sidecar = coordinator_.cameraSidecarWriter_;
    }
    if (sidecar && !sidecar->finish(coordinator_.pipeline_->sessionStart(), std::chrono::seconds(10)))
        coordinator_.setLastCameraSidecarURL(std::nullopt);

    const double timeout = RecordingSalvagePolicy::finishWritingTimeout(byteSize(outputURL));
    const auto timeoutNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(timeout));
    const auto session = coordinator_.session_.storage;
    auto self = coordinator_.shared_from_this();

    auto completion = [self, writer, outputURL, session](bool timedOut) -> std::optional<Path> {
        if (auto settled =
                self->stops_->settleCompletionOfReplacedSession(writer, outputURL, session, timedOut))
            return *settled ? std::optional<Path>(outputURL) : std::nullopt;
        const uint64_t size = byteSize(outputURL).value_or(0);
        if (writer->status() == AssetWriterStatus::completed && size > 0) {
            try {
                ManagedStorageSettlement::finish(outputURL, session);
            } catch (...) {
                ManagedStorageSettlement::markRecovery(session);
                self->cleanup(false);
                self->stateMachine.forceState(RecordingSessionState::idle);
                return std::nullopt;
            }
            (void)self->stateMachine.transition(RecordingSessionState::completed);
            const double duration = self->stops_->recordedDuration();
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
        ManagedStorageSettlement::markRecovery(session);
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
                coordinator_.environment_.scheduleAfter(timeoutNs, std::move(fire));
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

std::optional<StopSequence::Path> StopSequence::runGracefulErrorStateStop() {
    logWarning("Coordinator",
               "⚠️ Recording already in error state (graceful stop), cleaning up gracefully");
    auto writer = coordinator_.pipeline_->writer();
    std::string message = "Recording failed during capture";
    if (writer && writer->errorDescription()) message = *writer->errorDescription();
    logInfo("Coordinator", "Error message captured: {}", message);
    stopSourcesForStop();
    if (coordinator_.diskSpaceMonitor) coordinator_.diskSpaceMonitor->stopMonitoring();
    std::optional<Path> url;
    if (writer) url = writer->outputURL();
    const bool maySalvage = !writer || writer->status() != AssetWriterStatus::completed;

    auto outcome = finalizeStillWritingWriterAfterError();
    switch (outcome.kind) {
        case ErrorStateFinalizeOutcomeKind::finalized:
            try {
                ManagedStorageSettlement::finish(outcome.url, coordinator_.session_.storage);
            } catch (...) {
                try {
                    RecordingProjectStorage::mark(RecordingProjectStorage::CaptureState::recoveryRequired,
                                                  outcome.url);
                } catch (...) {
                }
                coordinator_.cleanup(false);
                coordinator_.stateMachine.forceState(RecordingSessionState::idle);
                return std::nullopt;
            }
            coordinator_.cleanup(false);
            (void)coordinator_.stateMachine.transition(RecordingSessionState::idle);
            coordinator_.updateStatus([](RecordingStatus& s) { s.isRecording = false; });
            logInfo("Coordinator", "✅ Error-state graceful stop finalized a playable recording: {}",
                    outcome.url.filename().string());
            return outcome.url;
        case ErrorStateFinalizeOutcomeKind::timedOut:
            // The active-recording marker stays on disk, so the next launch offers the take for recovery.
            coordinator_.cleanup(true);
            (void)coordinator_.stateMachine.transition(RecordingSessionState::idle);
            return std::nullopt;
        default:
            coordinator_.cleanup(false);
            (void)coordinator_.stateMachine.transition(RecordingSessionState::idle);
            if (maySalvage) coordinator_.removePartialOutputFile(url);
            return std::nullopt;
    }
}

}  // namespace doziv
