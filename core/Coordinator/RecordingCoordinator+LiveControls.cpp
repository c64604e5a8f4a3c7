// Controls the application calls at any time: the recording mute, the camera switch, permissions,
// and the focus-zoom rectangle updates (coalesced: at most one in flight, newest wins).
#include "Coordinator/RecordingCoordinator.h"
#include "Screen/ScreenCaptureManager.h"
#include "Utilities/Log.h"
#include "Utilities/MainThread.h"

namespace doziv {

void RecordingCoordinator::setMicrophoneMuted(bool muted) {
    (void)microphone_->setMuted(muted);
    auto mixer = pipeline_->mixer();
    if (mixer) mixer->setMicrophoneMuted(muted);
    sendEvent(RecordingSessionEvent::MicrophoneMuteChanged{muted});
}

bool RecordingCoordinator::getMicrophoneMuted() const {
    return microphone_->isMuted();
}

void RecordingCoordinator::resetMicrophoneMuteForNewSession() {
    if (!microphone_->setMuted(false)) return;
    sendEvent(RecordingSessionEvent::MicrophoneMuteChanged{false});
    logInfo("Coordinator", "🎤 Stale microphone mute from previous recording cleared");
}

bool RecordingCoordinator::isCameraCaptureEnabled() const {
    std::lock_guard guard(cameraCaptureEnabledLock);
    return isCameraCaptureEnabled_;
}

void RecordingCoordinator::enableCameraCapture() {
    std::lock_guard guard(cameraCaptureEnabledLock);
    isCameraCaptureEnabled_ = true;
    logInfo("Coordinator", "Camera capture enabled");
}

void RecordingCoordinator::disableCameraCapture() {
    std::lock_guard guard(cameraCaptureEnabledLock);
    isCameraCaptureEnabled_ = false;
    logInfo("Coordinator", "Camera capture disabled");
}

RecordingCoordinator::PermissionResult RecordingCoordinator::performRequestAllPermissions() {
    PermissionResult result;
    result.screen = environment_.screenCapturePermission && environment_.screenCapturePermission();
    if (audioCaptureManager) {
        std::promise<bool> answer;
        auto future = answer.get_future();
        audioCaptureManager->requestPermission([&answer](bool granted) { answer.set_value(granted); });
        result.microphone = future.get();
    }
    return result;
}

void RecordingCoordinator::updatePIPConfiguration(const PIPConfiguration&) {
    logInfo("Coordinator", "ℹ️ updatePIPConfiguration called (window capture mode - no action needed)");
}

void RecordingCoordinator::setLiveConfigProvider(std::function<std::optional<PIPConfiguration>()>) {
    logInfo("Coordinator", "ℹ️ setLiveConfigProvider called (window capture mode - no action needed)");
}

void RecordingCoordinator::updateCompositorScreenSize(double, double) {
    logInfo("Coordinator",
            "ℹ️ updateCompositorScreenSize called (window capture mode - no action needed)");
}

void RecordingCoordinator::focusZoomDidUpdateSourceRect(const Rect& rect) {
    if (pipeline_->isPaused()) return;
    if (session_.configuration && session_.configuration->studioMode) return;
    pendingSourceRect = rect;
    applyPendingSourceRectIfIdle();
}

void RecordingCoordinator::applyPendingSourceRectIfIdle() {
    if (isApplyingSourceRect || !pendingSourceRect) return;
    Rect rect = *pendingSourceRect;
    pendingSourceRect.reset();
    isApplyingSourceRect = true;
    std::weak_ptr<RecordingCoordinator> weak = weak_from_this();
    MainThread::post([weak, rect] {
        auto self = weak.lock();
        if (!self) return;
        try {
            if (auto manager = std::dynamic_pointer_cast<ScreenCaptureManager>(self->screenCaptureManager)) {
                manager->updateSourceRect(rect);
            } else if (self->environment_.updateSourceRect) {
                self->environment_.updateSourceRect(rect);
            }
        } catch (const std::exception& error) {
            logError("Coordinator", "Failed to update sourceRect: {}", error.what());
        }
        self->isApplyingSourceRect = false;
        self->applyPendingSourceRectIfIdle();
    });
}

void RecordingCoordinator::focusZoomDidChangeState(const std::string& state) {
    logInfo("Coordinator", "Focus/Dazu state changed: {}", state);
}

void RecordingCoordinator::focusZoomShowHUDMessage(const std::string& message, const std::string& icon) {
    if (auto callback = callbacks_.get(&RecordingCallbacks::Set::focusZoomHUDMessage))
        callback(message, icon);
}

}  // namespace doziv
