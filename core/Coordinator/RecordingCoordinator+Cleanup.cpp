// The end of a session's life: salvage or removal of a partial master, release of everything the
// session holds, and the repair of a state a stop left behind.
#include "Coordinator/RecordingCoordinator.h"
#include "Coordinator/RecordingSalvagePolicy.h"
#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"
#include "Utilities/Log.h"
#include "Utilities/Storage/ActiveRecordingMarkerStore.h"
#include "Utilities/UserDefaults.h"

#include <system_error>

namespace doziv {

namespace fsys = std::filesystem;

namespace {

void logSessionMetrics(const RecordingMetrics& metrics) {
    logInfo("RecordingMetrics", "Session completed:");
    logInfo("RecordingMetrics", "  - Session ID: {}", metrics.sessionId);
    logInfo("RecordingMetrics", "  - Frames: {} written, {} dropped", metrics.framesWritten,
            metrics.framesDropped);
    logInfo("RecordingMetrics", "  - Missing frame slots: {}", metrics.missingFrameSlots);
    double dropRate = metrics.framesWritten >= 1
                          ? static_cast<double>(metrics.framesDropped) /
                                static_cast<double>(metrics.framesWritten + metrics.framesDropped) * 100
                          : 0;
    logInfo("RecordingMetrics", "  - Drop rate: {:.2f}%", dropRate);
    logInfo("RecordingMetrics", "  - Peak drop rate: {:.2f}%", metrics.peakDropRate * 100);
    logInfo("RecordingMetrics", "  - Auto-downgrades: {}", metrics.autoDowngradeCount);
    logInfo("RecordingMetrics", "  - Hardware: {}", metrics.cpuModel);
    logInfo("RecordingMetrics", "  - FPS: {}", metrics.recordingFPS);
    logInfo("RecordingMetrics", "  - Resolution: {}", metrics.resolution);
    if (auto duration = metrics.duration()) logInfo("RecordingMetrics", "  - Duration: {:.1f}s", *duration);
    if (!metrics.overlaysActive.empty()) {
        std::string joined;
        for (const auto& overlay : metrics.overlaysActive) joined += (joined.empty() ? "" : ", ") + overlay;
        logInfo("RecordingMetrics", "  - Overlays: {}", joined);
    }
}

}  // namespace

void RecordingCoordinator::removePartialOutputFile(const std::optional<Path>& url) {
    if (!url) return;
    bool preserve = defaults().isEnabledUnlessFalse("preservePartialRecordings");
    auto recorded = originalStorageReferences.find(url->string());
    if (recorded != originalStorageReferences.end()) {
        try {
            (void)recorded->second.validate();
        } catch (...) {
            logInfo("Coordinator",
                    "Preserving unavailable/replaced recording; no salvage mutation performed");
            return;
        }
    }
    auto outcome = RecordingSalvagePolicy::handlePartialOutputFile(
        *url, preserve, RecordingSalvagePolicy::minimumSalvageBytes);
    (void)RecordingSalvagePolicy::handleCameraSidecarSiblings(*url, outcome);
    (void)RecordingSalvagePolicy::handleZoomTimelineSidecar(*url, outcome);
}

void RecordingCoordinator::cleanup(bool preserveCrashMarker) {
    bool inlineRun = pipeline_->queue().isCurrent();
    if (inlineRun) logWarning("Coordinator", "⚠️ cleanup() called from writerQueue - executing directly");
    std::shared_ptr<CameraSidecar> sidecar;
    std::shared_ptr<SimpleAudioMixer> mixer;
    // Every path that ends a session passes here: no source or sampling may outlive it.
    cancelInteractionSession();
    stopSystemAudioCapture();
    resilience_->stopMemoryMonitoring();
    pipeline_->onQueueSync([&] {
        logInfo("Coordinator", "Cleaning up resources{}",
                inlineRun ? " (already on writerQueue)" : " with barrier sync");
        session_.metrics.finalize();
        logSessionMetrics(session_.metrics);
        mixer = pipeline_->endTake();
        microphone_->endTake(defaults());
    });
    if (mixer) mixer->stop();
    {
        std::lock_guard guard(statusLock);
        windowContentRectInOutputPixels_.reset();
    }
    updateStatus([](RecordingStatus& s) {
        s.isPaused = false;
        s.isRecording = false;
    });
    {
        std::lock_guard guard(cameraSidecarLock);
        sidecar = cameraSidecarWriter_;
    }
    if (sidecar) sidecar->cancel();
    {
        std::lock_guard guard(cameraSidecarLock);
        cameraSidecarWriter_.reset();
    }
    effectiveCaptureScreen = effectiveCaptureCamera = false;
    timestampSynchronizer->resetEpoch();
    hasThrownStopError = false;
    {
        std::lock_guard guard(cameraBufferLock);
        latestCameraBuffer.reset();
        pipEnabled = false;
    }
    if (const size_t cleared = pipeline_->clearPendingFrames(); cleared > 0)
        logInfo("Coordinator", "✅ Cleared {} pending frames from queue", cleared);
    if (!preserveCrashMarker) {
        std::optional<std::string> id;
        if (session_.storage) id = session_.storage->id;
        ActiveRecordingMarkerStore::clear(id);
    }
    // The take is over: nothing of it is kept for the next.
    pipeline_->onQueueSync([this] {
        endedTakeMetrics_ = session_.metrics;
        session_ = RecordingSession{};
    });
    logInfo("Coordinator", "Resource cleanup completed");
}

void RecordingCoordinator::settleStateAfterStopIfStranded() {
    if (pipeline_->writer()) return;
    auto state = stateMachine.state();
    switch (state) {
        case RecordingSessionState::recording:
        case RecordingSessionState::paused:
        case RecordingSessionState::stopping:
        case RecordingSessionState::finalizing:
        case RecordingSessionState::error:
            logWarning("Coordinator",
                       "⚠️ INVARIANT: stopRecording exited with state {} and no writer - settling "
                       "to .idle",
                       rawValue(state));
            if (state != RecordingSessionState::error) stateMachine.forceState(RecordingSessionState::error);
            (void)stateMachine.transition(RecordingSessionState::idle);
            break;
        default:
            break;
    }
}

}  // namespace doziv
