#pragma once
#include "Device/DeviceTypes.h"
#include "Utilities/Error.h"
#include "Utilities/MediaTime.h"
#include "Video/VideoFrame.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

struct CameraFrameRateRange {
    double minFrameRate = 0;
    double maxFrameRate = 0;
    MediaTime minFrameDuration;  // 1 / maxFrameRate as the device states it
    MediaTime maxFrameDuration;  // 1 / minFrameRate
};

// One format a camera offers, as its back end reports it.
struct CameraDeviceFormat {
    int width = 0;
    int height = 0;
    uint32_t pixelFormat = 0;  // fourcc of the wire format (MJPG, YUYV, …)
    std::vector<CameraFrameRateRange> videoSupportedFrameRateRanges;
    bool isCenterStageSupported = false;
    std::optional<CameraFrameRateRange> videoFrameRateRangeForCenterStage;
    bool isStudioLightSupported = false;
};

struct CameraDeviceInfo {
    std::string uniqueID;
    std::string localizedName;
    std::string modelID;
    std::string manufacturer;
    bool hasVideo = true;
    bool isConnected = true;
    // Whether the platform offers system camera effects (Center Stage, Studio Light) at all. No Linux
    // back end does.
    bool supportsCameraEffects = false;
    std::vector<CameraDeviceFormat> formats;
    std::optional<int> activeFormatIndex;

    CaptureDeviceDescription description() const;
};

// A failure reported by an open camera while it runs.
struct CameraRuntimeError {
    int code = 0;
    std::string description;
};

// An opened camera. Frames and drops arrive on the back end's own thread.
class CameraStream {
public:
    struct Callbacks {
        std::function<void(std::shared_ptr<VideoFrame>)> frame;
        std::function<void()> dropped;
        std::function<void(const CameraRuntimeError&)> runtimeError;
    };
    virtual ~CameraStream() = default;
    // Throws when the device refuses the format or duration.
    virtual void setActiveFormat(int formatIndex, MediaTime frameDuration) = 0;
    virtual void startRunning() = 0;
    virtual void stopRunning() = 0;
    virtual bool isRunning() const = 0;
};

// What the camera manager needs of a platform's cameras: a list, opening one, and hot-plug events.
class CameraDeviceLayer {
public:
    // The platform's "device not connected" runtime error.
    static constexpr int deviceNotConnectedErrorCode = -11814;

    struct Event {
        enum class Kind { connected, disconnected };
        Kind kind;
        std::string uniqueID;
        bool hasVideo = true;
    };
    using EventHandler = std::function<void(const Event&)>;

    virtual ~CameraDeviceLayer() = default;
    virtual std::vector<CameraDeviceInfo> devices() = 0;
    virtual std::optional<CameraDeviceInfo> device(const std::string& uniqueID);
    virtual std::optional<CameraDeviceInfo> defaultDevice();
    // Opens the camera for capture, delivering frames in BGRA. Throws (the back end's error) when the
    // device cannot be opened.
    virtual std::unique_ptr<CameraStream> open(const std::string& uniqueID,
                                               CameraStream::Callbacks callbacks) = 0;
    virtual uint64_t addObserver(EventHandler handler) = 0;
    virtual void removeObserver(uint64_t token) = 0;
};

}  // namespace doziv
