// The capture sources of a start, in their fixed order: microphone, screen stream, camera, mixer,
// then the camera sidecar.
#include "Audio/AudioCaptureManager.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"

namespace doziv {

void RecordingCoordinator::createAudioCaptureManager(const RecordingConfiguration& configuration) {
    auto previous = audioCaptureManager;
    if (previous) previous->stop();
    audioCaptureManager =
        environment_.makeAudioCaptureManager
            ? environment_.makeAudioCaptureManager(configuration.audioSampleRate,
                                                   static_cast<uint32_t>(configuration.audioChannels),
                                                   configuration.microphoneId)
            : nullptr;
    setupAudioCaptureCallbacks();
    // Device loss and low space are watched per session, with this session's sources.
    resilience_->setupSourceLossCallbacks();
    resilience_->setupDiskSpaceMonitoring();
    logInfo("Coordinator", "✅ AudioCaptureManager configured with sample rate: {} Hz, channels: {}",
            configuration.audioSampleRate, configuration.audioChannels);
}

ScreenCaptureConfiguration RecordingCoordinator::makeScreenCaptureConfiguration(
    const RecordingConfiguration& c) const {
    ScreenCaptureConfiguration s;
    s.displayID = c.displayID;
    s.captureSystemAudio = microphone_->capturesSystemAudio();
    s.excludeCurrentApp = false;
    s.frameRate = c.frameRate;
    s.width = c.videoWidth;
    s.height = c.videoHeight;
    s.showsCursor = c.showCursor;
    s.mode = c.mode == CaptureMode::window && c.windowId ? ScreenCaptureMode::window(*c.windowId)
                                                         : ScreenCaptureMode::display();
    s.windowId.reset();
    s.cropRect.reset();
    switch (c.mode) {
        case CaptureMode::screen:
            s.sourceRect = c.sourceRect;
            break;
        case CaptureMode::region:
            if (c.region) {
                s.sourceRect =
                    Rect(static_cast<double>(c.region->x), static_cast<double>(c.region->y),
                         static_cast<double>(c.region->width), static_cast<double>(c.region->height));
            } else {
                s.sourceRect = c.sourceRect;
            }
            break;
        default:
            s.sourceRect.reset();
            break;
    }
    s.excludedWindowIDs = c.excludedWindowIDs;
    s.audioSampleRate = static_cast<int64_t>(c.audioSampleRate);
    s.audioChannels = c.audioChannels;
    return s;
}

void RecordingCoordinator::startCaptureSources(const RecordingConfiguration& configuration) {
    auto fail = [](const std::exception& error) {
        logError("Coordinator", "Error during capture manager startup: {}", error.what());
    };
    // Microphone.
    if (microphone_->capturesMicrophone()) {
        if (configuration.microphoneId) {
            logInfo("Coordinator", "Set microphone device ID: {}", *configuration.microphoneId);
        } else {
            logInfo("Coordinator", "Using default microphone device");
        }
        try {
            if (!audioCaptureManager) throw AudioCaptureError(AudioCaptureErrorCode::noInputAvailable);
            audioCaptureManager->start();
        } catch (const std::exception& error) {
            fail(error);
            throw;
        }
        logInfo("Coordinator", "🎙 Mic backend: {}", microphoneCaptureBackend());
    }
    // Screen and system audio.
    if (effectiveCaptureScreen) {
        auto screen = makeScreenCaptureConfiguration(configuration);
        logInfo("Coordinator", "Starting screen capture with config: {}x{} @ {}fps", screen.width,
                screen.height, screen.frameRate);
        logInfo("Coordinator", "excludeCurrentApp: false (always false to capture overlays)");
        try {
            if (!screenCaptureManager) throw ScreenCaptureError::noDisplaysAvailable();
            screenCaptureManager->start(screen);
        } catch (const std::exception& error) {
            fail(error);
            throw;
        }
        logInfo("Coordinator", "Screen capture started successfully");
    }
    try {
        startSystemAudioCapture(configuration);
    } catch (const std::exception& error) {
        fail(error);
        throw;
    }
    // Camera.
    if (!effectiveCaptureCamera) {
        logInfo("Coordinator", "NOT starting camera capture (effectiveCaptureCamera=false)");
    } else if (configuration.cameraId) {
        logInfo("Coordinator", "Starting camera capture (effectiveCaptureCamera=true, pipEnabled={})",
                pipEnabled);
        CameraCaptureConfiguration camera;
        camera.cameraId = configuration.cameraId;
        bool cameraMode = configuration.mode == CaptureMode::camera;
        camera.width = cameraMode ? session_.cameraWidth : 1920;
        camera.height = cameraMode ? session_.cameraHeight : 1080;
        camera.frameRate = cameraMode ? static_cast<int>(configuration.frameRate) : 30;
        logInfo("Coordinator", "Camera config: {}x{} @ {}fps, cameraId={}", camera.width, camera.height,
                camera.frameRate, *configuration.cameraId);
        try {
            if (!cameraCaptureManager) throw CameraCaptureError::deviceNotFound(*configuration.cameraId);
            cameraCaptureManager->start(camera);
        } catch (const std::exception& error) {
            fail(error);
            throw;
        }
        logInfo("Coordinator", "Camera capture started successfully");
    } else {
        logInfo("Coordinator",
                "Using shared camera session (cameraId=nil, frames will be provided externally)");
    }
    // Mixer, its time zero equal to the recording time of this instant.
    auto mixer = pipeline_->mixer();
    if (mixer) {
        bool systemAudio = false;
        {
            std::lock_guard guard(systemAudioSourceLock);
            systemAudio = systemAudioSource != nullptr;
        }
        // Both sources may deliver their first audio in a late lump: the mixer waits for them from
        // its first block rather than cutting it.
        mixer->expectInputs(microphone_->capturesMicrophone(), systemAudio);
        mixer->start();
        MediaTime now;
        {
            std::lock_guard guard(timestampSynchronizer->lock());
            now = timestampSynchronizer->currentRecordingTimeLocked();
        }
        mixer->setEpochStartTime(now);
        logInfo("Coordinator", "✅ SimpleAudioMixer started and epoch-aligned");
    }
    startCameraSidecarIfNeeded(configuration);
    resilience_->setupMemoryMonitoring();
}

void RecordingCoordinator::startSystemAudioCapture(const RecordingConfiguration& configuration) {
    stopSystemAudioCapture();
    if (!microphone_->capturesSystemAudio()) return;
    auto source = environment_.makeSystemAudioSource ? environment_.makeSystemAudioSource() : nullptr;
    if (!source) {
        logWarning("Coordinator",
                   "⚠️ No system audio source on this system - recording without system audio");
        return;
    }
    std::weak_ptr<RecordingCoordinator> weak = weak_from_this();
    source->start(
        static_cast<int>(configuration.audioSampleRate), configuration.audioChannels,
        [weak](const AudioBuffer& buffer) {
            auto self = weak.lock();
            if (!self) return;
            const bool mixed = self->pipeline().mixer() != nullptr;
            // The mixer takes host-clock capture times, as the microphone delivers them.
            if (mixed) return self->microphone_->receiveSystemAudio(buffer);
            // The system-audio track is written on the recording clock, anchored at the first buffer.
            auto aligned = self->timestampSynchronizer->captureAlignedAudioTime(buffer, "system");
            if (!aligned) return;
            AudioBuffer moved = buffer;
            moved.pts = *aligned;
            self->microphone_->receiveSystemAudio(moved);
        },
        [weak](const Error& error) {
            auto self = weak.lock();
            if (!self) return;
            logWarning("Coordinator", "⚠️ System audio capture stopped: {}", error.description());
            self->sendEvent(
                RecordingSessionEvent::Warning{"System audio capture stopped: " + error.description()});
        });
    {
        std::lock_guard guard(systemAudioSourceLock);
        systemAudioSource = source;
    }
    logInfo("Coordinator", "System audio capture started");
}

void RecordingCoordinator::stopSystemAudioCapture() {
    std::shared_ptr<SystemAudioSource> source;
    {
        std::lock_guard guard(systemAudioSourceLock);
        source = std::move(systemAudioSource);
        systemAudioSource.reset();
    }
    if (!source) return;
    source->stop();
    logInfo("Coordinator", "System audio capture stopped");
}

void RecordingCoordinator::startCameraSidecarIfNeeded(const RecordingConfiguration& configuration) {
    {
        std::lock_guard guard(cameraSidecarLock);
        cameraSidecarWriter_.reset();
        lastCameraSidecarURL_.reset();
    }
    bool enabled = defaults().isEnabledUnlessFalse("enableCameraSidecarRecording");
    if (!enabled || !effectiveCaptureCamera || configuration.mode == CaptureMode::camera) return;
    if (!environment_.makeCameraSidecar) {
        logError("Coordinator",
                 "⚠️ Camera sidecar failed to start (recording continues without it): "
                 "no camera sidecar writer on this system");
        if (auto callback = onCameraSidecarFailure()) callback();
        return;
    }
    Path master = configuration.outputURL;
    Path url = master.parent_path() / (master.stem().string() + "-camera.mp4");
    std::optional<RecordingProjectStorage::Reference> expected;
    if (session_.storage) expected = session_.storage->reference;
    std::shared_ptr<CameraSidecar> writer;
    try {
        writer = environment_.makeCameraSidecar(url, 1920, 1080, 30, timestampSynchronizer, expected);
        if (!writer) throw EngineError("no camera sidecar writer on this system");
        std::weak_ptr<RecordingCoordinator> weak = weak_from_this();
        writer->onFailure = [weak] {
            if (auto self = weak.lock()) {
                if (auto callback = self->onCameraSidecarFailure()) callback();
            }
        };
        writer->start();
    } catch (const std::exception& error) {
        logError("Coordinator", "⚠️ Camera sidecar failed to start (recording continues without it): {}",
                 error.what());
        if (auto callback = onCameraSidecarFailure()) callback();
        return;
    }
    {
        std::lock_guard guard(cameraSidecarLock);
        cameraSidecarWriter_ = writer;
        lastCameraSidecarURL_ = url;
    }
    logInfo("Coordinator", "✅ Camera sidecar recording enabled: {}", url.filename().string());
}

std::string RecordingCoordinator::microphoneCaptureBackend() const {
    if (auto manager = std::dynamic_pointer_cast<AudioCaptureManager>(audioCaptureManager))
        return std::string(rawValue(manager->captureBackend()));
    // A source of the host's own is taken to be a plain audio-engine path.
    return audioCaptureManager ? std::string(rawValue(MicrophoneCaptureBackend::audioEngine))
                               : std::string(rawValue(MicrophoneCaptureBackend::none));
}

std::string RecordingCoordinator::microphoneFallbackReason() const {
    if (auto manager = std::dynamic_pointer_cast<AudioCaptureManager>(audioCaptureManager))
        return manager->voiceProcessingFallbackReason().value_or("none");
    return "none";
}

}  // namespace doziv
