#pragma once
#include "Camera/CameraDeviceLayer.h"
#include "Video/VideoFrame.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace doziv {

// One V4L2 video-capture node (/dev/videoN): capabilities, the formats it offers as the capture
// library's format list, and mmap streaming converted to BGRA frames (MJPEG through libavcodec, YUYV
// converted here). Timestamps are the driver's CLOCK_MONOTONIC times.
class V4L2Device {
public:
    struct Capabilities {
        std::string driver;
        std::string card;
        std::string busInfo;
        bool isVideoCapture = false;
        bool supportsStreaming = false;
    };

    // Throws Error when the node cannot be opened (no O_NOFOLLOW surprises: the path must be a
    // character device).
    explicit V4L2Device(std::string path);
    ~V4L2Device();
    V4L2Device(const V4L2Device&) = delete;
    V4L2Device& operator=(const V4L2Device&) = delete;

    const std::string& path() const { return path_; }
    const Capabilities& capabilities() const { return capabilities_; }
    // MJPEG and YUYV formats, one entry per frame size, each with its frame-rate ranges.
    std::vector<CameraDeviceFormat> formats() const;
    // "<bus info>:<card>", the id the device enumerator lists.
    std::string uniqueID() const;
    CameraDeviceInfo info() const;

    void setFormat(const CameraDeviceFormat& format, MediaTime frameDuration);
    // Starts the capture thread; frames go to `frame`, a failing read (unplug) to `error` once.
    void startStreaming(std::function<void(std::shared_ptr<VideoFrame>)> frame,
                        std::function<void(const CameraRuntimeError&)> error);
    void stopStreaming();
    bool isStreaming() const { return streaming_; }

    // Video-capture nodes under /dev, sorted.
    static std::vector<std::string> captureNodes();

private:
    void captureLoop();
    void releaseBuffers();
    struct Decoder;
    std::string path_;
    int fd_ = -1;
    Capabilities capabilities_;
    uint32_t pixelFormat_ = 0;
    uint32_t bytesPerLine_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<std::pair<void*, size_t>> buffers_;
    std::unique_ptr<Decoder> decoder_;
    std::shared_ptr<FramePool> pool_;
    std::atomic<bool> streaming_{false};
    std::thread thread_;
    int wakePipe_[2] = {-1, -1};
    std::function<void(std::shared_ptr<VideoFrame>)> onFrame_;
    std::function<void(const CameraRuntimeError&)> onError_;
};

}  // namespace doziv
