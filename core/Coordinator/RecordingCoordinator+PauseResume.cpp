// Pause and resume (the sources keep running; the per-sample paths drop samples while paused and the
// recording clock leaves the paused span out), restart with a new configuration, and the forced
// clean-up that restart uses.
#include "Coordinator/ManagedStorageSettlement.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Coordinator/StopSequence.h"
#include "Interaction/InteractionSession.h"
#include "Utilities/Log.h"

namespace doziv {

using namespace std::chrono_literals;

std::future<void> RecordingCoordinator::pauseRecording() {
    auto self = shared_from_this();
    return std::async(std::launch::async, [self] { self->performPauseRecording(); });
}

std::future<void> RecordingCoordinator::resumeRecording() {
    auto self = shared_from_this();
    return std::async(std::launch::async, [self] { self->performResumeRecording(); });
}

std::future<void> RecordingCoordinator::restartRecording(const RecordingConfiguration& configuration) {
    auto self = shared_from_this();
    return std::async(std::launch::async,
                      [self, configuration] { self->performRestartRecording(configuration); });
}

void RecordingCoordinator::performPauseRecording() {
    auto token = tryBeginLifecycleOperation();
    if (!token) throw RecordingError(RecordingErrorCode::notRecording);
    LifecycleGate::Hold guard(lifecycleGate, token);
    if (!stateMachine.transition(RecordingSessionState::paused))
        throw RecordingError(RecordingErrorCode::cannotPause);
    logInfo("Coordinator", "Pausing recording");
    // Marked before the clock pauses, so no microphone buffer falls between the two.
    const MediaTime pausedAt = timestampSynchronizer->currentPresentationClockTime();
    const MediaTime pausedHostTime = clock->hostTime();
    std::optional<MasterWriterPipeline::PauseMark> mark;
    if (pausedAt.isNumeric()) mark = MasterWriterPipeline::PauseMark{pausedHostTime, pausedAt};
    pipeline_->setPaused(true, mark);
    timestampSynchronizer->recordPauseStart();
    if (auto interaction = currentInteractionSession()) interaction->pause();
    session_.pauseTimestamp = pausedHostTime;
    auto mixer = pipeline_->mixer();
    if (mixer) mixer->setPaused(true);
    sendEvent(RecordingSessionEvent::Paused{});
    updateStatus([](RecordingStatus& s) { s.isPaused = true; });
    logInfo("Coordinator", "Recording paused");
}

void RecordingCoordinator::performResumeRecording() {
    auto token = tryBeginLifecycleOperation();
    if (!token) throw RecordingError(RecordingErrorCode::notRecording);
    LifecycleGate::Hold guard(lifecycleGate, token);
    if (!stateMachine.transition(RecordingSessionState::recording))
        throw RecordingError(RecordingErrorCode::cannotResume);
    logInfo("Coordinator", "Resuming recording");
    timestampSynchronizer->recordPauseEnd();
    if (auto interaction = currentInteractionSession()) interaction->resume();
    session_.pauseTimestamp.reset();
    pipeline_->setPaused(false);
    auto mixer = pipeline_->mixer();
    if (mixer) mixer->setPaused(false);
    sendEvent(RecordingSessionEvent::Resumed{});
    updateStatus([](RecordingStatus& s) { s.isPaused = false; });
    logInfo("Coordinator", "Recording resumed, total pause time: {}s",
            timestampSynchronizer->totalPauseTime().seconds());
}

void RecordingCoordinator::drainWriterQueue() {
    pipeline_->onQueueSync([] {});
}

void RecordingCoordinator::performRestartRecording(const RecordingConfiguration& configuration,
                                                   std::stop_token stopToken) {
    logInfo("Coordinator", "Restarting recording");
    auto token = tryBeginLifecycleOperation();
    if (!token) throw RecordingError(RecordingErrorCode::alreadyRecording);
    LifecycleGate::Hold guard(lifecycleGate, token);

    auto resetForNewSession = [this] {
        stateMachine.reset();
        timestampSynchronizer->resetEpoch();
        pipeline_->setPaused(false);
        session_.pauseTimestamp.reset();
    };

    auto state = stateMachine.state();
    if (state != RecordingSessionState::recording && state != RecordingSessionState::paused) {
        logWarning("Coordinator", "Forcing complete cleanup");
        forceCleanup();
    } else {
        logInfo("Coordinator", "Stopping current recording before restart");
        if (!stateMachine.transition(RecordingSessionState::stopping))
            throw RecordingError(RecordingErrorCode::notRecording);
        if (diskSpaceMonitor) diskSpaceMonitor->stopMonitoring();
        stops_->stopSourcesForStop();
        environment_.sleep(200ms);
        if (stopToken.stop_requested()) {
            // The take is being thrown away either way; leaving it stopping with a live writer would
            // wedge the coordinator (stop and start both refuse a stopping session).
            logWarning("Coordinator", "⚠️ Restart cancelled - discarding the current recording");
            forceCleanup();
            resetForNewSession();
            throw CancellationError();
        }
        drainWriterQueue();
        cancelCurrentWriterIfStorageIsOwned();
        logWarning("Coordinator", "Forcing complete cleanup");
        forceCleanup();
    }
    resetForNewSession();
    logInfo("Coordinator", "Cleanup complete, starting new recording");
    guard.release();
    performStartRecording(configuration, stopToken);
    logInfo("Coordinator", "Restart completed successfully");
}

void RecordingCoordinator::forceCleanup() {
    try {
        logInfo("Coordinator", "Force cleanup initiated");
        stops_->stopSourcesForStop();
        if (diskSpaceMonitor) diskSpaceMonitor->stopMonitoring();
        cancelCurrentWriterIfStorageIsOwned();
        drainWriterQueue();
        // The project is settled like a cancelled one: a take thrown away on purpose must not come
        // back as a recovery offer at the next launch.
        auto session = session_.storage;
        std::shared_ptr<CameraSidecar> sidecar;
        {
            std::lock_guard lock(cameraSidecarLock);
            sidecar = cameraSidecarWriter_;
        }
        cleanup(false);
        ManagedStorageSettlement::settleCancelled(session, sidecar);
        logInfo("Coordinator", "Force cleanup completed");
    } catch (const std::exception& error) {
        logError("Coordinator", "⚠️ Force cleanup failed: {}", error.what());
    }
}

}  // namespace doziv
