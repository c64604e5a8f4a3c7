// Start recording: the guards, storage and markers, the disk and permission checks, the session
// records, the writer and sources, and the unwinding on failure.
#include "Coordinator/ManagedStorageSettlement.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Utilities/Log.h"
#include "Utilities/Storage/ActiveRecordingMarkerStore.h"
#include "Utilities/UserDefaults.h"

#include <unistd.h>
#include <cmath>

namespace doziv {

void RecordingCoordinator::checkConfigurationSupported(const RecordingConfiguration& configuration) const {
    // A session without a video track would be accepted here and fail at stop with nothing to show.
    if (!configuration.recordsMasterVideo()) {
        throw RecordingError::invalidVideoConfiguration(
            "Audio-only recording is not supported: capture the screen or the camera");
    }
    bool capturesAudio = configuration.captureMicrophone || configuration.captureSystemAudio;
    if (capturesAudio) {
        if (!std::isfinite(configuration.audioSampleRate) || configuration.audioSampleRate < 8000 ||
            configuration.audioSampleRate > 192000) {
            throw RecordingError::invalidAudioConfiguration("Sample rate must be between 8000 and 192000 Hz");
        }
        // The track's channel layout is stereo; a count it cannot describe is refused up front.
        if (configuration.audioChannels < 1 || configuration.audioChannels > 2) {
            throw RecordingError::invalidAudioConfiguration("Channel count must be 1 or 2");
        }
    }
}

void RecordingCoordinator::performStartRecording(const RecordingConfiguration& configuration,
                                                 std::stop_token stopToken) {
    checkConfigurationSupported(configuration);

    // Entry guard.
    auto token =
        beginLifecycleOperation("⚠️ DEFENSIVE: Stale lifecycle lock detected in startRecording (>");
    if (!token) throw RecordingError(RecordingErrorCode::alreadyRecording);
    bool cleanupOnFailure = false;

    auto exitStep = [&] {
        if (cleanupOnFailure) {
            auto session = session_.storage;
            std::shared_ptr<CameraSidecar> sidecar;
            {
                std::lock_guard guard(cameraSidecarLock);
                sidecar = cameraSidecarWriter_;
            }
            cleanupAfterError();
            ManagedStorageSettlement::settleCancelled(session, sidecar);
            stateMachine.forceState(RecordingSessionState::idle);
        }
        endLifecycleOperation(*token);
    };

    try {
        // Only from idle.
        if (!stateMachine.transition(RecordingSessionState::preparing)) {
            std::string writerStatus = "nil";
            if (auto writer = pipeline_->writer())
                writerStatus = std::to_string(static_cast<int>(writer->status()));
            logWarning("Coordinator", "⚠️ startRecording refused: engine state={}, writer status={}",
                       rawValue(stateMachine.state()), writerStatus);
            throw RecordingError(RecordingErrorCode::alreadyRecording);
        }
        cleanupOnFailure = true;
        // A fresh take: nothing of the previous one carries over.
        pipeline_->onQueueSync([this] {
            session_ = RecordingSession{};
            endedTakeMetrics_.reset();
        });

        // Per-session failure flags.
        hasThrownStopError = false;
        resilience_->resetForNewRecording();
        {
            std::lock_guard guard(statusLock);
            hasRequestedCaptureFailureStop = false;
        }
        if (stopToken.stop_requested()) throw CancellationError();

        // Storage, lease and markers.
        const Path outputURL = configuration.outputURL;
        const Path outputFolder = outputURL.parent_path();
        RecordingProjectStorage::validateNewOutput(outputURL);
        auto lease = RecordingProjectOperations::acquire(outputURL, "Recording");
        auto reference = RecordingProjectStorage::referenceFor(outputURL);
        if (reference) originalStorageReferences[outputURL.string()] = *reference;
        session_.storage =
            RecordingStorageSession{lease, reference, makeUuidString(), configuration.studioMode};
        if (reference) {
            ActiveRecordingMarker marker;
            marker.outputPath = outputURL.string();
            marker.startedAt = std::chrono::system_clock::now();
            marker.studioMode = configuration.studioMode;
            marker.projectReference = reference;
            marker.sessionID = session_.storage->id;
            marker.ownerProcessID = static_cast<int32_t>(::getpid());
            marker.captureIntent = configuration.captureIntent;
            ActiveRecordingMarkerStore::registerUnfinished(marker);
            RecordingProjectStorage::mark(RecordingProjectStorage::CaptureState::recording, outputURL);
        }

        // Disk-space pre-check.
        auto disk = diskSpaceMonitor ? diskSpaceMonitor->canStartRecording(outputFolder)
                                     : DiskSpace::Check{true, DiskSpace::Level::ok, {}};
        if (!disk.canStart) {
            stateMachine.forceState(RecordingSessionState::error);
            throw RecordingError::insufficientDiskSpace(disk.message);
        }
        std::optional<std::string> diskWarning;
        if (disk.level == DiskSpace::Level::warning || disk.level == DiskSpace::Level::critical) {
            diskWarning = disk.message;
            updateStatus([&](RecordingStatus& s) { s.errors.push_back(disk.message); });
        }

        // Session records.
        session_.configuration = configuration;
        if (configuration.includeWatermark) {
            // No watermark compositor on this platform yet: the master is recorded without one.
            logInfo("Coordinator", "Watermark requested; {}",
                    configuration.studioMode ? "applied to the final studio composition"
                                             : "not burned into the master on this platform");
        }
        session_.info = RecordingSessionInfo(outputURL);
        pipeline_->setPaused(false);
        updateStatus([](RecordingStatus& s) { s.isPaused = false; });
        resetMicrophoneMuteForNewSession();
        session_.metrics = RecordingMetrics(makeUuidString(), std::chrono::system_clock::now());
        session_.metrics.recordingFPS = configuration.frameRate;
        session_.metrics.resolution =
            fmt::format("{}x{}", configuration.videoWidth, configuration.videoHeight);
        microphone_->beginTake(configuration.captureMicrophone,
                               configuration.captureSystemAudio && systemAudioAvailable.load(), defaults());
        effectiveCaptureScreen = configuration.captureScreen && configuration.mode != CaptureMode::camera;
        createAudioCaptureManager(configuration);
        effectiveCaptureCamera =
            configuration.mode == CaptureMode::camera ? true : configuration.includeCamera;

        // Screen permission.
        if (effectiveCaptureScreen || microphone_->capturesSystemAudio()) {
            bool granted = environment_.screenCapturePermission && environment_.screenCapturePermission();
            if (!granted) {
                stateMachine.forceState(RecordingSessionState::error);
                throw RecordingError::permissionDenied(
                    "Screen capture not available: the X display refused the connection. Check that DISPLAY "
                    "names a running X server this user may connect to");
            }
        }
        logInfo("Coordinator", "✅ X display connection verified");

        logInfo("Coordinator", "Configuration flags:");
        logInfo("Coordinator", "- mode: {}", rawValue(configuration.mode));
        logInfo("Coordinator", "- includeCamera: {}", configuration.includeCamera);
        logInfo("Coordinator", "- cameraId: {}", configuration.cameraId.value_or("nil"));
        logInfo("Coordinator", "- effectiveCaptureCamera: {}", effectiveCaptureCamera.load());
        logInfo("Coordinator", "- pipConfiguration: {}",
                configuration.pipConfiguration ? "provided (window capture mode)" : "nil");
        {
            std::lock_guard guard(cameraBufferLock);
            pipEnabled = false;
            latestCameraBuffer.reset();
        }
        RecordingProjectStorage::validateNewOutput(outputURL);
        if (::access(outputFolder.c_str(), W_OK) != 0)
            throw RecordingError(RecordingErrorCode::outputURLInvalid);
        (void)stateMachine.transition(RecordingSessionState::starting);

        // Master writer.
        setupMasterWriter(configuration);
        if (stopToken.stop_requested()) throw CancellationError();
        timestampSynchronizer->resetEpoch();
        timestampSynchronizer->initializeEpoch();
        logInfo("Coordinator", "Timestamp synchronizer reset and initialized");
        // Every per-recording value of the write paths (write clocks, counters, continuity, drift)
        // starts afresh here, in one place, before any source delivers.
        pipeline_->resetForNewRecording();

        startCaptureSources(configuration);

        (void)stateMachine.transition(RecordingSessionState::recording);
        startInteractionSession(configuration, outputURL);
        microphone_->scheduleSilenceWatchdog(weak_from_this());

        // The final marker; a failure to write it does not stop the start.
        {
            ActiveRecordingMarker marker;
            marker.outputPath = outputURL.string();
            marker.startedAt = std::chrono::system_clock::now();
            marker.studioMode = configuration.studioMode;
            if (auto url = lastCameraSidecarURL()) marker.cameraSidecarPath = url->string();
            marker.projectReference = session_.storage->reference;
            marker.sessionID = session_.storage->id;
            marker.ownerProcessID = static_cast<int32_t>(::getpid());
            marker.captureIntent = configuration.captureIntent;
            (void)ActiveRecordingMarkerStore::write(marker);
        }
        if (diskSpaceMonitor) {
            auto interval = configuration.videoBitRate <= 24'000'000 ? std::chrono::seconds(30)
                                                                     : std::chrono::seconds(10);
            diskSpaceMonitor->startMonitoring(interval, outputFolder);
        }
        sendEvent(RecordingSessionEvent::Started{session_.info->sessionId()});
        // The low-disk warning stays visible: the final status must not hide a real risk.
        bool systemAudioMissing = configuration.captureSystemAudio && !systemAudioAvailable.load();
        updateStatus([&](RecordingStatus& s) {
            s.isRecording = true;
            s.outputURL = outputURL;
            s.duration = 0;
            s.videoFramesWritten = 0;
            s.audioSamplesWritten = 0;
            s.errors.clear();
            if (systemAudioMissing)
                s.errors.push_back(
                    "System audio capture is not available (no PulseAudio monitor source) - using microphone "
                    "only");
            if (diskWarning) s.errors.push_back(*diskWarning);
        });
        cleanupOnFailure = false;
        exitStep();
    } catch (...) {
        exitStep();
        throw;
    }
}

void RecordingCoordinator::cleanupAfterError() {
    logInfo("Coordinator", "Performing error cleanup");
    if (audioCaptureManager) audioCaptureManager->stop();
    if (screenCaptureManager) screenCaptureManager->stop();
    stopSystemAudioCapture();
    if (cameraCaptureManager) cameraCaptureManager->stop();
    if (diskSpaceMonitor) diskSpaceMonitor->stopMonitoring();
    auto writer = pipeline_->writer();
    // The start created the output itself (validateNewOutput found nothing there), so it owns it.
    if (writer && writer->status() == AssetWriterStatus::writing) writer->cancelWriting();
    stateMachine.forceState(RecordingSessionState::error);
    cleanup(false);
    updateStatus([](RecordingStatus& s) { s.isRecording = false; });
    logInfo("Coordinator", "Error cleanup completed");
}

}  // namespace doziv
