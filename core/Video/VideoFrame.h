#pragma once
#include "Utilities/MediaTime.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace doziv {

enum class PixelFormat { BGRA, NV12 };

// A video frame: 8-bit premultiplied BGRA (one plane) or NV12 (Y plane + interleaved CbCr plane,
// BT.709), with presentation time and duration. Frames come from a FramePool and return to it when
// the last shared_ptr goes away.
class VideoFrame {
public:
    PixelFormat format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int planeCount() const { return format_ == PixelFormat::BGRA ? 1 : 2; }
    uint8_t* data(int plane = 0) { return planes_[plane]; }
    const uint8_t* data(int plane = 0) const { return planes_[plane]; }
    int stride(int plane = 0) const { return strides_[plane]; }
    bool fullRange() const { return fullRange_; }  // NV12 only
    void setFullRange(bool value) { fullRange_ = value; }

    MediaTime pts;
    MediaTime duration;

    // A frame outside any pool (tests, one-offs).
    static std::shared_ptr<VideoFrame> make(PixelFormat format, int width, int height);

private:
    friend class FramePool;
    VideoFrame(PixelFormat format, int width, int height);
    PixelFormat format_;
    int width_, height_;
    bool fullRange_ = false;
    std::vector<uint8_t> storage_;
    uint8_t* planes_[2] = {nullptr, nullptr};
    int strides_[2] = {0, 0};
};

// Recycles frames of one format and size: after warm-up, acquire() allocates nothing.
class FramePool : public std::enable_shared_from_this<FramePool> {
public:
    static std::shared_ptr<FramePool> make(PixelFormat format, int width, int height, size_t maximumIdle = 8);
    std::shared_ptr<VideoFrame> acquire();
    PixelFormat format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    size_t idleCount() const;

private:
    FramePool(PixelFormat format, int width, int height, size_t maximumIdle);
    PixelFormat format_;
    int width_, height_;
    size_t maximumIdle_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<VideoFrame>> idle_;
};

}  // namespace doziv
