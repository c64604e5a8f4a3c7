// Source loss and recovery: what the coordinator does when a capture source loses its device, gets it
// back, gives up reconnecting or sees its display change. The reconnection itself is the source's job.
#include "Audio/AudioCaptureManager.h"
#include "Camera/CameraCaptureManager.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Coordinator/ResilienceMonitors.h"
#include "Screen/ScreenCaptureManager.h"
#include "Utilities/Log.h"

#include <algorithm>

namespace doziv {

namespace {
const std::string cameraWord = "camera";
const std::string microphoneWord = "microphone";
const std::string displayWord = "display";
}  // namespace

bool ResilienceMonitors::isLiveSession() const {
    return isActive(coordinator_.stateMachine.state());
}

void ResilienceMonitors::markSourceDegraded(const std::string& source, const std::string& line) {
    coordinator_.updateStatus([&](RecordingStatus& s) {
        s.errors.push_back(line);
        s.isDegraded = true;
        if (std::find(s.degradedSources.begin(), s.degradedSources.end(), source) == s.degradedSources.end())
            s.degradedSources.push_back(source);
    });
}

void ResilienceMonitors::appendStatusLine(const std::string& line) {
    coordinator_.updateStatus([&](RecordingStatus& s) { s.errors.push_back(line); });
}

void ResilienceMonitors::clearSourceDegraded(const std::string& source) {
    coordinator_.updateStatus([&](RecordingStatus& s) {
        std::erase(s.degradedSources, source);
        s.isDegraded = !s.degradedSources.empty();
    });
}

// MARK: - Camera

void ResilienceMonitors::handleCameraDisconnected(const std::string& deviceId) {
    if (!isLiveSession()) return;
    coordinator_.sendEvent(RecordingSessionEvent::DeviceDisconnected{cameraWord, deviceId});
    markSourceDegraded(cameraWord, "Camera disconnected: " + deviceId);
    // In a camera-only recording the camera is the picture: the application must hear of it.
    if (coordinator_.session_.configuration &&
        coordinator_.session_.configuration->mode == CaptureMode::camera) {
        if (auto callback = coordinator_.onError())
            callback(std::make_exception_ptr(RecordingError::deviceDisconnected(cameraWord, deviceId)));
    }
}

void ResilienceMonitors::handleCameraReconnected(const std::string& deviceId) {
    if (!isLiveSession()) return;
    coordinator_.sendEvent(RecordingSessionEvent::DeviceReconnected{cameraWord, deviceId});
    clearSourceDegraded(cameraWord);
}

void ResilienceMonitors::handleCameraRecoveryFailed(const std::string& deviceId, int attempts) {
    if (!isLiveSession()) return;
    coordinator_.sendEvent(RecordingSessionEvent::DeviceRecoveryFailed{cameraWord, deviceId, attempts});
    appendStatusLine("Camera recovery failed after " + std::to_string(attempts) + " attempts");
    if (coordinator_.session_.configuration &&
        coordinator_.session_.configuration->mode == CaptureMode::camera) {
        if (auto callback = coordinator_.onError())
            callback(std::make_exception_ptr(
                RecordingError::deviceRecoveryFailed(cameraWord, deviceId, attempts)));
    }
}

// MARK: - Microphone (never stops the recording)

void ResilienceMonitors::handleMicrophoneDisconnected(const std::string& deviceId) {
    if (!isLiveSession()) return;
    coordinator_.sendEvent(RecordingSessionEvent::DeviceDisconnected{microphoneWord, deviceId});
    markSourceDegraded(microphoneWord, "Microphone disconnected: " + deviceId);
}

void ResilienceMonitors::handleMicrophoneReconnected(const std::string& deviceId) {
    if (!isLiveSession()) return;
    coordinator_.sendEvent(RecordingSessionEvent::DeviceReconnected{microphoneWord, deviceId});
    clearSourceDegraded(microphoneWord);
}

void ResilienceMonitors::handleMicrophoneRecoveryFailed(const std::string& deviceId, int attempts) {
    if (!isLiveSession()) return;
    coordinator_.sendEvent(RecordingSessionEvent::DeviceRecoveryFailed{microphoneWord, deviceId, attempts});
    appendStatusLine("Microphone recovery failed after " + std::to_string(attempts) + " attempts");
}

// MARK: - Display and screen stream

void ResilienceMonitors::handleDisplayDisconnected(const std::string& displayId) {
    if (!isLiveSession()) return;
    coordinator_.sendEvent(RecordingSessionEvent::DeviceDisconnected{displayWord, displayId});
    markSourceDegraded(displayWord, "Display disconnected: " + displayId);
    // A camera-only recording does not use the display.
    if (coordinator_.session_.configuration &&
        coordinator_.session_.configuration->mode == CaptureMode::camera)
        return;
    if (auto callback = coordinator_.onError())
        callback(std::make_exception_ptr(RecordingError::deviceDisconnected(displayWord, displayId)));
    coordinator_.requestCaptureFailureStop("display_disconnected");
}

void ResilienceMonitors::handleDisplayReconfigured(const std::string& displayId) {
    if (!isLiveSession()) return;
    coordinator_.sendEvent(RecordingSessionEvent::DisplayReconfigured{displayId});
    appendStatusLine("Display reconfigured: " + displayId);
}

void ResilienceMonitors::handleScreenRecoveryFailed(std::exception_ptr error) {
    if (!isLiveSession()) return;
    const std::string description = describeError(error);
    logError("Coordinator", "❌ Screen stream recovery failed permanently: {}", description);
    appendStatusLine("Screen capture stopped: " + description);
    coordinator_.requestCaptureFailureStop("stream_recovery_failed");
}

void ResilienceMonitors::clearOverlayExclusionStamps() {
    // No zoom timeline recorder runs inside this coordinator, so there are no document stamps to
    // withdraw; what remains is giving the pointer back to the captured pixels.
    auto manager = std::dynamic_pointer_cast<ScreenCaptureManager>(coordinator_.screenCaptureManager);
    bool cursorHidden = false;
    if (manager) {
        auto configuration = manager->currentConfiguration();
        cursorHidden = configuration && !configuration->showsCursor;
    }
    if (cursorHidden) {
        try {
            manager->setCursorCaptureEnabled(true);
            logInfo("RecordingCoordinator", "Restored cursor capture after overlay fail-open");
        } catch (const std::exception& error) {
            logWarning("RecordingCoordinator",
                       "WARNING: Could not restore cursor capture after fail-open: {}", error.what());
        }
    }
    logWarning("RecordingCoordinator",
               "Cleared overlay/cursor exclusion stamps after recovery re-apply failure "
               "(bake-in fallback)");
    if (auto fallback = coordinator_.callbacks_.get(&RecordingCallbacks::Set::overlayCompositionFallback))
        fallback();
}

// MARK: - Wiring

void ResilienceMonitors::setupSourceLossCallbacks() {
    std::weak_ptr<RecordingCoordinator> weak = coordinator_.weak_from_this();
    if (auto microphone = std::dynamic_pointer_cast<AudioCaptureManager>(coordinator_.audioCaptureManager)) {
        microphone->setOnDeviceDisconnected([weak](const std::string& id) {
            if (auto self = weak.lock()) self->resilience().handleMicrophoneDisconnected(id);
        });
        microphone->setOnDeviceReconnected([weak](const std::string& id) {
            if (auto self = weak.lock()) self->resilience().handleMicrophoneReconnected(id);
        });
        microphone->setOnRecoveryFailed([weak](const std::string& id, int attempts) {
            if (auto self = weak.lock()) self->resilience().handleMicrophoneRecoveryFailed(id, attempts);
        });
    }
    if (deviceCallbacksInstalled) return;
    deviceCallbacksInstalled = true;
    if (auto camera = std::dynamic_pointer_cast<CameraCaptureManager>(coordinator_.cameraCaptureManager)) {
        camera->setOnDeviceDisconnected([weak](const std::string& id) {
            if (auto self = weak.lock()) self->resilience().handleCameraDisconnected(id);
        });
        camera->setOnDeviceReconnected([weak](const std::string& id) {
            if (auto self = weak.lock()) self->resilience().handleCameraReconnected(id);
        });
        camera->setOnRecoveryFailed([weak](const std::string& id, int attempts) {
            if (auto self = weak.lock()) self->resilience().handleCameraRecoveryFailed(id, attempts);
        });
    }
    if (auto screen = std::dynamic_pointer_cast<ScreenCaptureManager>(coordinator_.screenCaptureManager)) {
        screen->onDisplayDisconnected = [weak](const std::string& id) {
            if (auto self = weak.lock()) self->resilience().handleDisplayDisconnected(id);
        };
        screen->onDisplayReconfigured = [weak](const std::string& id) {
            if (auto self = weak.lock()) self->resilience().handleDisplayReconfigured(id);
        };
        screen->onRecoveryFailed = [weak](std::exception_ptr error) {
            if (auto self = weak.lock()) self->resilience().handleScreenRecoveryFailed(error);
        };
        screen->onOverlayExclusionReapplyFailed = [weak] {
            if (auto self = weak.lock()) self->resilience().clearOverlayExclusionStamps();
        };
    }
}

}  // namespace doziv
