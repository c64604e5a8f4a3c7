#pragma once
#include "Utilities/MediaTime.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace doziv {

enum class PixelFormat { BGRA, NV12 };

// Memory for a pool's frames from elsewhere (shared memory that a display server writes into): at
// least `bytes`, 64-byte aligned, released through the pointer's deleter; null for ordinary memory.
using FrameStorageAllocator = std::function<std::shared_ptr<uint8_t>(size_t bytes)>;

// A video frame: 8-bit premultiplied BGRA (one plane) or NV12 (Y plane + interleaved CbCr plane,
// BT.709), with presentation time and duration. Frames come from a FramePool and return to it when
// the last shared_ptr goes away.
//
// Planes start on 64-byte boundaries and strides are multiples of 64, so row kernels can use aligned
// vector loads. NV12 frames have an even width and height; the CbCr plane has height/2 rows of
// width bytes.
class VideoFrame {
public:
    static constexpr size_t alignment = 64;

    PixelFormat format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int planeCount() const { return format_ == PixelFormat::BGRA ? 1 : 2; }
    uint8_t* data(int plane = 0) { return planes_[plane]; }
    const uint8_t* data(int plane = 0) const { return planes_[plane]; }
    int stride(int plane = 0) const { return strides_[plane]; }
    int planeHeight(int plane = 0) const { return plane == 0 ? height_ : height_ / 2; }
    // Bytes of pixels in one row of the plane (the stride may be larger).
    int rowBytes(int /*plane*/ = 0) const { return format_ == PixelFormat::BGRA ? width_ * 4 : width_; }
    bool fullRange() const { return fullRange_; }  // NV12 only
    void setFullRange(bool value) { fullRange_ = value; }

    // Fills every BGRA pixel with one colour, or every NV12 sample with (y, cb, cr).
    void fill(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3 = 255);

    MediaTime pts;
    MediaTime duration;

    // A frame outside any pool (tests, one-offs). Throws Error for a bad size.
    static std::shared_ptr<VideoFrame> make(PixelFormat format, int width, int height);

private:
    friend class FramePool;
    VideoFrame(PixelFormat format, int width, int height, const FrameStorageAllocator* allocator = nullptr);
    PixelFormat format_;
    int width_, height_;
    bool fullRange_ = false;
    std::vector<uint8_t> storage_;
    std::shared_ptr<uint8_t> externalStorage_;  // from a pool's allocator, when it has one
    uint8_t* planes_[2] = {nullptr, nullptr};
    int strides_[2] = {0, 0};
};

// Recycles frames of one format and size: after warm-up, acquire() allocates nothing (the frame and
// the shared_ptr control block are both reused). A frame released after its pool is gone is freed.
class FramePool : public std::enable_shared_from_this<FramePool> {
public:
    static std::shared_ptr<FramePool> make(PixelFormat format, int width, int height, size_t maximumIdle = 8,
                                           FrameStorageAllocator allocator = nullptr);
    ~FramePool();
    std::shared_ptr<VideoFrame> acquire();
    PixelFormat format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    size_t idleCount() const;
    // Frees the idle frames (frames in use return as usual).
    void flush();
    // Frames created by this pool so far (a warm pool stops growing).
    size_t totalAllocated() const;

    struct BlockCache;

private:
    struct ReturnToPool;
    FramePool(PixelFormat format, int width, int height, size_t maximumIdle, FrameStorageAllocator allocator);
    void recycle(VideoFrame* frame);
    PixelFormat format_;
    int width_, height_;
    size_t maximumIdle_;
    FrameStorageAllocator allocator_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<VideoFrame>> idle_;
    size_t totalAllocated_ = 0;
    std::shared_ptr<BlockCache> blocks_;
};

}  // namespace doziv
