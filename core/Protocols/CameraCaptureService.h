#pragma once
#include "Device/DeviceTypes.h"
#include "Utilities/Error.h"
#include "Video/VideoFrame.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace doziv {

class TimestampSynchronizer;

struct CameraCaptureConfiguration {
    static constexpr uint32_t pixelFormatBGRA = 0x42475241;  // 'BGRA'

    std::optional<std::string> cameraId;  // none: the default camera
    int width = 1280;
    int height = 720;
    int frameRate = 30;
    uint32_t pixelFormat = pixelFormatBGRA;

    static CameraCaptureConfiguration defaultConfiguration() { return {}; }
    friend bool operator==(const CameraCaptureConfiguration&, const CameraCaptureConfiguration&) = default;
};

enum class CameraCaptureErrorCode {
    deviceNotFound,
    invalidDeviceType,
    noDeviceSelected,
    cannotAddInput,
    cannotAddOutput,
    configurationFailed,
    configurationLockedDuringCapture,
    permissionDenied,
};

class CameraCaptureError : public TypedError<CameraCaptureErrorCode> {
public:
    explicit CameraCaptureError(CameraCaptureErrorCode code, std::string cameraId = {});
    static CameraCaptureError deviceNotFound(const std::string& cameraId) {
        return CameraCaptureError(CameraCaptureErrorCode::deviceNotFound, cameraId);
    }
    const std::string& cameraId() const { return cameraId_; }
    std::string errorDescription() const { return description(); }

private:
    std::string cameraId_;
};

class CameraCaptureService;

// Observer of a camera source; every callback has an empty default.
class CameraCaptureDelegate {
public:
    virtual ~CameraCaptureDelegate() = default;
    virtual void cameraCaptureDidOutput(CameraCaptureService&, const std::shared_ptr<VideoFrame>&) {}
    virtual void cameraCaptureDidEncounterError(CameraCaptureService&, std::exception_ptr) {}
    virtual void cameraCaptureDidStart(CameraCaptureService&) {}
    virtual void cameraCaptureDidStop(CameraCaptureService&) {}
    virtual void cameraCaptureDeviceDisconnected(CameraCaptureService&, const std::string&) {}
};

// The interface of a camera source.
class CameraCaptureService {
public:
    using FrameHandler = std::function<void(const std::shared_ptr<VideoFrame>&)>;
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    virtual ~CameraCaptureService() = default;
    virtual std::weak_ptr<CameraCaptureDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<CameraCaptureDelegate> delegate) = 0;
    virtual bool isCapturing() const = 0;
    virtual std::optional<CameraDevice> currentDevice() const = 0;
    virtual void selectCamera(const CameraDevice& camera) = 0;
    virtual void startCapture() = 0;
    virtual void stopCapture() = 0;
    virtual void start(const CameraCaptureConfiguration& configuration) = 0;
    virtual void stop() = 0;
    virtual void setVideoSettings(int width, int height, double frameRate) = 0;
    virtual void setTimestampSynchronizer(std::shared_ptr<TimestampSynchronizer> synchronizer) = 0;
    virtual void setOnVideoFrame(FrameHandler handler) = 0;
    virtual void setOnError(ErrorHandler handler) = 0;
    virtual int64_t capturedFrameCount() const = 0;
    virtual int64_t droppedFrameCount() const = 0;
};

}  // namespace doziv
