// The stops the coordinator offers: the normal stop, which reports every failure, and the graceful
// stop used at power-off, session end and quit, which never throws. The work itself is the
// StopSequence's.
#include "Coordinator/ManagedStorageSettlement.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Coordinator/StopSequence.h"
#include "Utilities/Log.h"

namespace doziv {

using namespace std::chrono_literals;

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
        auto writer = pipeline_->writer();
        if (state == RecordingSessionState::error) {
            result = stops_->runErrorStateStop();
        } else if (writer && writer->status() != AssetWriterStatus::writing) {
            auto status = writer->status();
            logWarning("Coordinator",
                       "⚠️ Writer not in writing state at stopRecording start (status: {})",
                       static_cast<int>(status));
            auto error = writer->errorDescription();
            if (error) logError("Coordinator", "Writer error: {}", *error);
            stops_->stopSourcesForStop();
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
            if (!session_.configuration) throw RecordingError(RecordingErrorCode::notRecording);
            Path url = session_.configuration->outputURL;
            ManagedStorageSettlement::finish(url, session_.storage);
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
            result = stops_->runNormalStop();
        }
        exit();
        return result;
    } catch (...) {
        exit();
        throw;
    }
}

std::future<std::optional<RecordingCoordinator::Path>> RecordingCoordinator::stopRecordingGracefully() {
    auto self = shared_from_this();
    return std::async(std::launch::async, [self] { return self->performStopRecordingGracefully(); });
}

std::optional<RecordingCoordinator::Path> RecordingCoordinator::performStopRecordingGracefully() {
    auto token = tryBeginLifecycleOperation();
    if (!token) return std::nullopt;
    LifecycleGate::Hold hold(lifecycleGate, token);
    try {
        return stops_->runGracefulStop();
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

}  // namespace doziv
