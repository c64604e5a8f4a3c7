// The end of a session's life: salvage or removal of a partial master, release of everything the
// session holds, and the repair of a state a stop left behind.
#include "Coordinator/RecordingCoordinator.h"
#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"
#include "Utilities/Log.h"
#include "Utilities/Storage/ActiveRecordingMarkerStore.h"
#include "Utilities/UserDefaults.h"

#include <system_error>

namespace doziv {

namespace fsys = std::filesystem;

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
    bool inlineRun = writerQueue.isCurrent();
    if (inlineRun) logWarning("Coordinator", "⚠️ cleanup() called from writerQueue - executing directly");
    std::shared_ptr<CameraSidecar> sidecar;
    std::shared_ptr<SimpleAudioMixer> mixer;
    // Every path that ends a session passes here: no source or sampling may outlive it.
    cancelInteractionSession();
    stopSystemAudioCapture();
    stopMemoryMonitoring();
    onWriterQueueSync([&] {
        logInfo("Coordinator", "Cleaning up resources{}",
                inlineRun ? " (already on writerQueue)" : " with barrier sync");
        sessionMetrics.finalize();
        logSessionMetrics(sessionMetrics);
        stopFramePacing();
        {
            std::lock_guard guard(writerFieldsLock);
            assetWriter.reset();
            videoInput.reset();
            cameraInput.reset();
            microphoneAudioInput.reset();
            systemAudioInput.reset();
            mixedAudioInput.reset();
            mixer = std::move(simpleAudioMixer);
            simpleAudioMixer.reset();
        }
        sessionStartTime.reset();
        sessionStarted = false;
        lastVideoTime = lastCameraTime = lastMicAudioTime = lastSystemAudioTime = MediaTime::zero();
        firstVideoPTS.reset();
        {
            std::lock_guard guard(micSampleCountLock);
            micSampleCount = 0;
            micWatchdogReportedNoSamples = false;
        }
        micSilenceTracker.reset(defaults());
        systemSampleCount = 0;
        currentConfiguration.reset();
        isPausedState = false;
        pauseTimestamp.reset();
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
    effectiveCaptureMic = effectiveCaptureSystemAudio = effectiveCaptureScreen = effectiveCaptureCamera =
        false;
    timestampSynchronizer->resetEpoch();
    hasThrownStopError = false;
    recordingErrorDetails.reset();
    recordingError.reset();
    {
        std::lock_guard guard(cameraBufferLock);
        latestCameraBuffer.reset();
        pipEnabled = false;
    }
    size_t cleared = 0;
    {
        std::lock_guard guard(frameQueueLock);
        cleared = pendingFrames.size();
        pendingFrames.clear();
    }
    if (cleared > 0) logInfo("Coordinator", "✅ Cleared {} pending frames from queue", cleared);
    if (!preserveCrashMarker) {
        std::optional<std::string> id;
        if (recordingStorageSession) id = recordingStorageSession->id;
        ActiveRecordingMarkerStore::clear(id);
    }
    recordingStorageSession.reset();
    logInfo("Coordinator", "Resource cleanup completed");
}

void RecordingCoordinator::settleStateAfterStopIfStranded() {
    {
        std::lock_guard guard(writerFieldsLock);
        if (assetWriter) return;
    }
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
