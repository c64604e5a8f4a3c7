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
    auto outcome = handlePartialOutputFile(*url, preserve, minimumSalvageBytes);
    (void)handleCameraSidecarSiblings(*url, outcome);
    (void)handleZoomTimelineSidecar(*url, outcome);
}

namespace {

// The salvage folder must be a real folder reached without any symbolic link on the way.
bool isSafeSalvageFolder(const fsys::path& folder) {
    if (!fs::isDirectory(folder)) return false;
    std::error_code error;
    auto resolved = fsys::canonical(folder, error);
    if (error) return false;
    return resolved == fsys::absolute(folder).lexically_normal();
}

}  // namespace

RecordingCoordinator::PartialFileOutcome RecordingCoordinator::handlePartialOutputFile(
    const Path& url, bool preserveEnabled, uint64_t minSalvageBytes) {
    std::optional<RecordingProjectStorage::Project> project;
    try {
        project = RecordingProjectStorage::projectForMaster(url);
    } catch (...) {
        return PartialFileOutcome::leftInPlace();
    }
    std::error_code error;
    if (project) {
        try {
            RecordingProjectStorage::update(*project, [](RecordingProjectStorage::Manifest& manifest) {
                manifest.state = RecordingProjectStorage::CaptureState::recoveryRequired;
            });
        } catch (...) {
            return PartialFileOutcome::leftInPlace();
        }
        if (!fs::isRegularFile(url)) return PartialFileOutcome::leftInPlace();
        Path folder = project->directory / recoveringFolderName;
        if (!fs::lstatPath(folder)) {
            if (!fsys::create_directory(folder, error) || error) return PartialFileOutcome::leftInPlace();
        }
        if (!isSafeSalvageFolder(folder)) return PartialFileOutcome::leftInPlace();
        Path destination = folder / url.filename();
        if (fs::lstatPath(destination)) return PartialFileOutcome::leftInPlace();
        fsys::rename(url, destination, error);
        if (error) return PartialFileOutcome::leftInPlace();
        return PartialFileOutcome::preserved(destination);
    }

    // A plain file: never follow a link, neither for the master nor for the salvage folder.
    if (!fs::lstatPath(url)) return PartialFileOutcome::missing();
    if (!fs::isRegularFile(url)) return PartialFileOutcome::leftInPlace();
    uint64_t size = 0;
    if (auto info = fs::lstatPath(url)) size = static_cast<uint64_t>(info->st_size);
    if (preserveEnabled && size >= minSalvageBytes) {
        Path folder = url.parent_path() / recoveringFolderName;
        std::string failure;
        if (!fs::lstatPath(folder)) {
            fsys::create_directories(folder, error);
            if (error) failure = error.message();
        }
        if (failure.empty() && !isSafeSalvageFolder(folder)) failure = "the folder is not a plain directory";
        if (failure.empty()) {
            Path destination = folder / url.filename();
            if (fs::lstatPath(destination)) {
                destination = folder / (url.stem().string() + "_" + makeUuidString().substr(0, 8) +
                                        url.extension().string());
            }
            fsys::rename(url, destination, error);
            if (!error) {
                logWarning("Coordinator", "🛟 Preserved partial recording ({} MB) after failed stop: {}",
                           size / 1'000'000, destination.string());
                return PartialFileOutcome::preserved(destination);
            }
            failure = error.message();
        }
        logWarning("Coordinator", "⚠️ Could not move partial recording to {}/ - leaving in place: {}",
                   recoveringFolderName, failure);
        return PartialFileOutcome::leftInPlace();
    }
    fsys::remove(url, error);
    if (error) {
        logWarning("Coordinator", "⚠️ Could not remove partial output file: {}", error.message());
        return PartialFileOutcome::leftInPlace();
    }
    logWarning("Coordinator", "🧹 Removed partial/corrupt output after failed stop: {}",
               url.filename().string());
    return PartialFileOutcome::deleted();
}

void RecordingCoordinator::cleanup(bool preserveCrashMarker) {
    bool inlineRun = writerQueue.isCurrent();
    if (inlineRun) logWarning("Coordinator", "⚠️ cleanup() called from writerQueue - executing directly");
    std::shared_ptr<CameraSidecar> sidecar;
    std::shared_ptr<SimpleAudioMixer> mixer;
    // Every path that ends a session passes here: no source or sampling may outlive it.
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
