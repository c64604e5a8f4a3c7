#include "Protocols/CameraCaptureService.h"

namespace doziv {

namespace {
std::string describe(CameraCaptureErrorCode code, const std::string& cameraId) {
    switch (code) {
        case CameraCaptureErrorCode::deviceNotFound:
            return "Camera device not found: " + cameraId;
        case CameraCaptureErrorCode::invalidDeviceType:
            return "Device is not a video capture device";
        case CameraCaptureErrorCode::noDeviceSelected:
            return "No camera device selected";
        case CameraCaptureErrorCode::cannotAddInput:
            return "Cannot add camera input to capture session";
        case CameraCaptureErrorCode::cannotAddOutput:
            return "Cannot add video output to capture session";
        case CameraCaptureErrorCode::configurationFailed:
            return "Camera configuration failed";
        case CameraCaptureErrorCode::configurationLockedDuringCapture:
            return "Camera format and device cannot change during capture";
        case CameraCaptureErrorCode::permissionDenied:
            return "Camera access permission denied";
    }
    return {};
}
}  // namespace

CameraCaptureError::CameraCaptureError(CameraCaptureErrorCode code, std::string cameraId)
    : TypedError(code, describe(code, cameraId)), cameraId_(std::move(cameraId)) {}

}  // namespace doziv
