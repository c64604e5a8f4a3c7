// The writer finish: finishWriting under a size-scaled time-out, and its completion, which settles the
// session in time or late.
#include "Coordinator/StopSequence.h"
#include "Coordinator/FinalizeResumeOnceGate.h"
#include "Coordinator/ManagedStorageSettlement.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Coordinator/RecordingSalvagePolicy.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <system_error>

namespace doziv {

namespace {
std::optional<uint64_t> fileSize(const std::filesystem::path& url) {
    std::error_code error;
    auto size = std::filesystem::file_size(url, error);
    if (error) return std::nullopt;
    return size;
}
}  // namespace

double StopSequence::recordedDuration() const {
    return coordinator_.pipeline_->recordedDuration();
}

std::optional<bool> StopSequence::settleCompletionOfReplacedSession(
    const std::shared_ptr<MasterWriter>& writer, const Path& outputURL,
    const std::optional<RecordingStorageSession>& session, bool timedOut) {
    if (!session) return std::nullopt;
    auto current = coordinator_.session_.storage;
    if (current && current->id == session->id) return std::nullopt;
    if (writer->status() == AssetWriterStatus::completed) {
        try {
            ManagedStorageSettlement::finish(outputURL, session);
            if (timedOut && !coordinator_.session_.storage)
                coordinator_.sendEvent(RecordingSessionEvent::FinalizedAfterTimeout{outputURL});
            return true;
        } catch (...) {
        }
    }
    ManagedStorageSettlement::markRecovery(session);
    return false;
}

StopSequence::Path StopSequence::finishWriter(const std::shared_ptr<MasterWriter>& writer,
                                              const Path& outputURL,
                                              const std::optional<RecordingStorageSession>& session) {
    logInfo("Coordinator", "Calling finishWriting()...");
    auto started = coordinator_.clock->now();
    double timeout = RecordingSalvagePolicy::finishWritingTimeout(fileSize(outputURL));
    logInfo("Coordinator", "finishWriting timeout set to {:.0f}s", timeout);
    std::weak_ptr<RecordingCoordinator> weak = coordinator_.weak_from_this();
    auto clockRef = coordinator_.clock;
    auto timeoutNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(timeout));

    auto completion = [weak, writer, outputURL, session, started, clockRef](bool timedOut) -> Path {
        auto self = weak.lock();
        auto identityChanged = [] {
            return RecordingError::writerFinishFailed(
                RecordingProjectStorage::StorageError(StorageErrorCode::identityChanged).description(),
                std::make_exception_ptr(
                    RecordingProjectStorage::StorageError(StorageErrorCode::identityChanged)));
        };
        if (!self) throw identityChanged();
        if (auto settled =
                self->stops_->settleCompletionOfReplacedSession(writer, outputURL, session, timedOut)) {
            if (*settled) return outputURL;
            throw identityChanged();
        }
        double elapsed = std::chrono::duration<double>(clockRef->now() - started).count();
        logInfo("Coordinator", "finishWriting completed in {:.2f}s", elapsed);
        if (elapsed > 5)
            logWarning("Coordinator", "⚠️ finishWriting took longer than expected (>{:.1f}s)", elapsed);
        bool completed = writer->status() == AssetWriterStatus::completed;
        if (!timedOut && completed) {
            self->finishInteractionSession(outputURL);
            try {
                ManagedStorageSettlement::finish(outputURL, session);
            } catch (const std::exception& error) {
                ManagedStorageSettlement::markRecovery(session);
                self->cleanup(false);
                self->stateMachine.forceState(RecordingSessionState::idle);
                throw RecordingError::writerFinishFailed(error.what(), std::current_exception());
            }
            (void)self->stateMachine.transition(RecordingSessionState::completed);
            uint64_t size = fileSize(outputURL).value_or(0);
            double duration = self->stops_->recordedDuration();
            self->sendEvent(RecordingSessionEvent::Stopped{duration, size});
            self->sendEvent(RecordingSessionEvent::Finalized{outputURL});
            self->cleanup(false);
            self->updateStatus([&](RecordingStatus& s) {
                s.isRecording = false;
                s.duration = duration;
            });
            (void)self->stateMachine.transition(RecordingSessionState::idle);
            logInfo("Coordinator", "✅ State machine reset to .idle - ready for new recording");
            return outputURL;
        }
        if (!timedOut) {
            std::string text = writer->errorDescription().value_or("Writer failed during finalization");
            if (self->hasThrownStopError) {
                logError("Coordinator",
                         "⚠️ Writer failed in finishWriting callback with error already thrown "
                         "earlier - "
                         "resuming with failure (never success for a failed writer)");
                self->cleanup(false);
                self->stateMachine.forceState(RecordingSessionState::error);
                (void)self->stateMachine.transition(RecordingSessionState::idle);
            } else {
                logError("Coordinator", "⚠️ Writer failed during finishWriting() (status: {})",
                         static_cast<int>(writer->status()));
                if (auto error = writer->errorDescription())
                    logError("Coordinator", "Writer error: {}", *error);
                self->hasThrownStopError = true;
                self->stateMachine.forceState(RecordingSessionState::error);
                self->cleanup(false);
                (void)self->stateMachine.transition(RecordingSessionState::idle);
                logInfo("Coordinator", "State machine reset to .idle after error");
            }
            throw RecordingError::writerFinishFailed(
                text, std::make_exception_ptr(RecordingCoordinator::EngineError(text)));
        }
        // Late: the stop has already thrown; settle what is left.
        if (completed) {
            logInfo("Coordinator",
                    "✅ finishWriting completed AFTER timeout - file is intact, announcing late "
                    "finalization");
            try {
                ManagedStorageSettlement::finish(outputURL, session);
                self->cleanup(false);
                self->sendEvent(RecordingSessionEvent::FinalizedAfterTimeout{outputURL});
                self->stateMachine.forceState(RecordingSessionState::completed);
                (void)self->stateMachine.transition(RecordingSessionState::idle);
                return outputURL;
            } catch (...) {
                ManagedStorageSettlement::markRecovery(session);
            }
        } else {
            logError("Coordinator",
                     "⚠️ finishWriting failed after timeout (status: {}) - salvaging partial",
                     static_cast<int>(writer->status()));
        }
        self->cleanup(false);
        self->removePartialOutputFile(outputURL);
        self->stateMachine.forceState(RecordingSessionState::error);
        (void)self->stateMachine.transition(RecordingSessionState::idle);
        return outputURL;
    };

    return FinalizeResumeOnceGate::awaitCompletion<Path>(
        std::make_exception_ptr(RecordingError(RecordingErrorCode::finalizationTimeout)),
        [this, timeoutNs](FinalizeResumeOnceGate::Fire fire) {
            coordinator_.environment_.scheduleAfter(timeoutNs, std::move(fire));
        },
        [timeout] {
            logWarning("Coordinator",
                       "⚠️ finishWriting() timed out after {:.1f}s; the writer is still "
                       "finalizing",
                       timeout);
        },
        [writer](FinalizeResumeOnceGate::Done done) { writer->finishWriting(std::move(done)); }, completion);
}

}  // namespace doziv
