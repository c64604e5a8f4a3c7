// Cancel: capture stops, the writer is cancelled unfinished, and what was written is removed (a plain
// file) or settled (a managed project). The session ends idle.
#include "Coordinator/ManagedStorageSettlement.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Coordinator/RecordingSalvagePolicy.h"
#include "Coordinator/StopSequence.h"
#include "Utilities/Log.h"

#include <system_error>

namespace doziv {

std::future<void> RecordingCoordinator::cancelRecording() {
    auto self = shared_from_this();
    return std::async(std::launch::async, [self] { self->performCancelRecording(); });
}

void RecordingCoordinator::cancelWriterIfStorageIsOwned(const std::shared_ptr<MasterWriter>& writer) {
    if (!writer) return;
    std::optional<RecordingProjectStorage::Reference> reference;
    if (session_.storage) reference = session_.storage->reference;
    try {
        // Cancelling removes the output: only while it is still the file this session created.
        if (reference) {
            RecordingProjectStorage::validateAccess(writer->outputURL(), reference);
        } else {
            RecordingProjectStorage::validateQueuedAccess(writer->outputURL(), std::nullopt);
        }
    } catch (...) {
        logWarning("Coordinator", "Writer cancellation skipped because recording storage moved or changed");
        return;
    }
    writer->cancelWriting();
}

void RecordingCoordinator::cancelCurrentWriterIfStorageIsOwned() {
    pipeline_->onQueueSync([this] {
        auto writer = pipeline_->writer();
        cancelWriterIfStorageIsOwned(writer);
    });
}

void RecordingCoordinator::performCancelRecording() {
    auto isCancellable = [](RecordingSessionState state) {
        return state == RecordingSessionState::recording || state == RecordingSessionState::paused;
    };
    // Cancel takes the lifecycle flag like every other ending, so it never tears a session down under a
    // stop or pause that is still using it.
    auto token = tryBeginLifecycleOperation();
    if (!token) {
        if (isCancellable(stateMachine.state()))
            logWarning("Coordinator",
                       "⚠️ cancelRecording ignored: another lifecycle operation is in progress");
        return;
    }
    LifecycleGate::Hold hold(lifecycleGate, token);

    if (!isCancellable(stateMachine.state())) return;

    std::optional<Path> outputURL;
    if (session_.configuration) outputURL = session_.configuration->outputURL;
    auto session = session_.storage;
    (void)stateMachine.transition(RecordingSessionState::cancelled);

    if (diskSpaceMonitor) diskSpaceMonitor->stopMonitoring();
    stops_->stopSourcesForStop();

    if (const size_t cleared = pipeline_->clearPendingFrames(); cleared > 0)
        logInfo("Coordinator", "✅ Cleared {} pending frames on cancel", cleared);

    cancelCurrentWriterIfStorageIsOwned();

    std::shared_ptr<CameraSidecar> sidecar;
    {
        std::lock_guard guard(cameraSidecarLock);
        sidecar = cameraSidecarWriter_;
    }
    cleanup(false);

    if (session && session->reference) {
        ManagedStorageSettlement::settleCancelled(session, sidecar);
    } else if (outputURL) {
        bool mayTouch = false;
        try {
            RecordingProjectStorage::validateQueuedAccess(*outputURL, std::nullopt);
            mayTouch = true;
            std::error_code error;
            if (!std::filesystem::remove(*outputURL, error) && !error)
                error = std::make_error_code(std::errc::no_such_file_or_directory);
            if (error) throw std::filesystem::filesystem_error("remove", *outputURL, error);
            logInfo("Coordinator", "✅ Deleted partial recording file: {}", outputURL->filename().string());
        } catch (const std::exception& error) {
            logWarning("Coordinator", "ℹ️ Could not delete partial file (may not exist): {}",
                       error.what());
        }
        // The zoom timeline sidecar of a discarded take would otherwise be left beside nothing.
        if (mayTouch)
            (void)RecordingSalvagePolicy::handleZoomTimelineSidecar(*outputURL,
                                                                    PartialFileOutcome::deleted());
    }

    updateStatus([](RecordingStatus& s) { s.isRecording = false; });
    (void)stateMachine.transition(RecordingSessionState::idle);
    logInfo("Coordinator", "✅ State machine reset to .idle after cancel - ready for new recording");
}

}  // namespace doziv
