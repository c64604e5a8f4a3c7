#include "Protocols/ScreenCaptureService.h"

namespace doziv {

ScreenCaptureConfiguration::ScreenCaptureConfiguration(
    std::optional<uint32_t> displayID, bool captureSystemAudio, bool excludeCurrentApp, int64_t frameRate,
    int64_t width, int64_t height, bool showsCursor, ScreenCaptureMode mode, std::optional<uint32_t> windowId,
    std::optional<Rect> cropRect, std::optional<Rect> sourceRect,
    std::optional<std::vector<uint32_t>> excludedWindowIDs, int64_t audioSampleRate, int64_t audioChannels)
    : displayID(displayID),
      captureSystemAudio(captureSystemAudio),
      excludeCurrentApp(excludeCurrentApp),
      frameRate(frameRate),
      width(width),
      height(height),
      showsCursor(showsCursor),
      mode(mode),
      windowId(windowId),
      cropRect(cropRect),
      sourceRect(sourceRect),
      excludedWindowIDs(std::move(excludedWindowIDs)),
      audioSampleRate(audioSampleRate),
      audioChannels(audioChannels) {}

ScreenCaptureConfiguration ScreenCaptureConfiguration::forDisplay(
    std::optional<uint32_t> displayID, std::optional<Rect> sourceRect, bool captureSystemAudio,
    int64_t frameRate, int64_t width, int64_t height, bool showsCursor,
    std::optional<std::vector<uint32_t>> excludedWindowIDs) {
    return ScreenCaptureConfiguration(displayID, captureSystemAudio, true, frameRate, width, height,
                                      showsCursor, ScreenCaptureMode::display(), std::nullopt, std::nullopt,
                                      sourceRect, std::move(excludedWindowIDs), 48000, 2);
}

ScreenCaptureConfiguration ScreenCaptureConfiguration::forWindow(uint32_t windowId, bool captureSystemAudio,
                                                                 int64_t frameRate, bool showsCursor) {
    return ScreenCaptureConfiguration(std::nullopt, captureSystemAudio, true, frameRate, 1920, 1080,
                                      showsCursor, ScreenCaptureMode::window(windowId), windowId,
                                      std::nullopt, std::nullopt, std::nullopt, 48000, 2);
}

ScreenCaptureConfiguration ScreenCaptureConfiguration::forRegion(std::optional<uint32_t> displayID, int64_t x,
                                                                 int64_t y, int64_t width, int64_t height,
                                                                 bool captureSystemAudio, int64_t frameRate,
                                                                 bool showsCursor) {
    return ScreenCaptureConfiguration(displayID, captureSystemAudio, true, frameRate, width, height,
                                      showsCursor, ScreenCaptureMode::region(x, y, width, height),
                                      std::nullopt, Rect(double(x), double(y), double(width), double(height)),
                                      std::nullopt, std::nullopt, 48000, 2);
}

ScreenCaptureError::ScreenCaptureError(ScreenCaptureErrorCode code, const std::string& description,
                                       uint32_t number, std::string underlying)
    : TypedError(code, description), number_(number), underlying_(std::move(underlying)) {}

using C = ScreenCaptureErrorCode;
ScreenCaptureError ScreenCaptureError::streamConfigurationFailed(const std::string& underlying) {
    return {C::streamConfigurationFailed, "Failed to configure screen capture: " + underlying, 0, underlying};
}
ScreenCaptureError ScreenCaptureError::streamStartFailed(const std::string& underlying) {
    return {C::streamStartFailed, "Failed to start screen capture: " + underlying, 0, underlying};
}
ScreenCaptureError ScreenCaptureError::windowNotFound(uint32_t windowId) {
    return {C::windowNotFound, "Window not found: " + std::to_string(windowId), windowId};
}
ScreenCaptureError ScreenCaptureError::displayNotFound(uint32_t displayId) {
    return {C::displayNotFound, "Display not found: " + std::to_string(displayId), displayId};
}
ScreenCaptureError ScreenCaptureError::alreadyCapturing() {
    return {C::alreadyCapturing, "Screen capture is already in progress"};
}
ScreenCaptureError ScreenCaptureError::notCapturing() {
    return {C::notCapturing, "No screen capture is currently active"};
}
ScreenCaptureError ScreenCaptureError::noDisplaysAvailable() {
    return {C::noDisplaysAvailable, "No displays available for capture"};
}
ScreenCaptureError ScreenCaptureError::permissionDenied() {
    return {C::permissionDenied, "Screen recording permission denied"};
}
ScreenCaptureError ScreenCaptureError::unsupportedPlatform() {
    return {C::unsupportedPlatform, "Screen capture requires an X11 session; Wayland is not supported yet"};
}
ScreenCaptureError ScreenCaptureError::invalidRegion() {
    return {C::invalidRegion, "Invalid capture region specified"};
}
ScreenCaptureError ScreenCaptureError::streamNotStarted() {
    return {C::streamNotStarted, "Screen capture stream not started"};
}
ScreenCaptureError ScreenCaptureError::presentationExclusionTargetsNotFound() {
    return {C::presentationExclusionTargetsNotFound,
            "Presentation exclusion found no desktop/panel windows to remove"};
}
ScreenCaptureError ScreenCaptureError::displayUnavailable(const std::string& reason) {
    return {C::displayUnavailable, "Cannot capture the screen: " + reason, 0, reason};
}

std::string describeError(const std::exception_ptr& error) {
    return errorText(error, "unknown error");
}

}  // namespace doziv
