#include "Video/VideoFrame.h"

#include "Utilities/Error.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace doziv {

namespace {

size_t alignUp(size_t value, size_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

}  // namespace

VideoFrame::VideoFrame(PixelFormat format, int width, int height, const FrameStorageAllocator* allocator)
    : format_(format), width_(width), height_(height) {
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768) throw Error("Invalid video frame size");
    if (format == PixelFormat::NV12 && ((width | height) & 1))
        throw Error("NV12 frames need an even width and height");
    const size_t a = alignment;
    size_t bytes;
    if (format == PixelFormat::BGRA) {
        strides_[0] = static_cast<int>(alignUp(static_cast<size_t>(width) * 4, a));
        bytes = static_cast<size_t>(strides_[0]) * height;
    } else {
        strides_[0] = strides_[1] = static_cast<int>(alignUp(static_cast<size_t>(width), a));
        bytes = static_cast<size_t>(strides_[0]) * height + static_cast<size_t>(strides_[1]) * (height / 2);
    }
    if (allocator && *allocator) externalStorage_ = (*allocator)(bytes);
    if (externalStorage_ && reinterpret_cast<uintptr_t>(externalStorage_.get()) % a == 0) {
        planes_[0] = externalStorage_.get();
    } else {
        externalStorage_.reset();
        storage_.resize(bytes + a);
        // The vector's own alignment is only 16; start the first plane on the next 64-byte boundary.
        auto base = reinterpret_cast<uintptr_t>(storage_.data());
        planes_[0] = storage_.data() + (alignUp(base, a) - base);
    }
    if (format == PixelFormat::NV12) planes_[1] = planes_[0] + static_cast<size_t>(strides_[0]) * height;
}

std::shared_ptr<VideoFrame> VideoFrame::make(PixelFormat format, int width, int height) {
    return std::shared_ptr<VideoFrame>(new VideoFrame(format, width, height));
}

void VideoFrame::fill(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) {
    if (format_ == PixelFormat::BGRA) {
        for (int y = 0; y < height_; ++y) {
            uint8_t* row = planes_[0] + static_cast<size_t>(y) * strides_[0];
            for (int x = 0; x < width_; ++x) {
                row[4 * x] = c0;
                row[4 * x + 1] = c1;
                row[4 * x + 2] = c2;
                row[4 * x + 3] = c3;
            }
        }
        return;
    }
    for (int y = 0; y < height_; ++y)
        std::memset(planes_[0] + static_cast<size_t>(y) * strides_[0], c0, static_cast<size_t>(width_));
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* row = planes_[1] + static_cast<size_t>(y) * strides_[1];
        for (int x = 0; x < width_; x += 2) {
            row[x] = c1;
            row[x + 1] = c2;
        }
    }
}

// Memory for shared_ptr control blocks, kept in an intrusive free list so that handing out a pooled
// frame allocates nothing once warm. Outlives the pool: the last block comes back after it is gone.
struct FramePool::BlockCache {
    std::mutex mutex;
    void* head = nullptr;
    size_t blockSize = 0;
    ~BlockCache() {
        while (head) {
            void* next = *static_cast<void**>(head);
            ::operator delete(head);
            head = next;
        }
    }
};

namespace {

template <typename T>
struct RecyclingAllocator {
    using value_type = T;
    std::shared_ptr<FramePool::BlockCache> cache;

    explicit RecyclingAllocator(std::shared_ptr<FramePool::BlockCache> c) : cache(std::move(c)) {}
    template <typename U>
    RecyclingAllocator(const RecyclingAllocator<U>& other) : cache(other.cache) {}

    T* allocate(size_t n) {
        size_t size = std::max(n * sizeof(T), sizeof(void*));
        {
            std::lock_guard lock(cache->mutex);
            if (cache->blockSize == 0) cache->blockSize = size;
            if (size == cache->blockSize && cache->head) {
                void* block = cache->head;
                cache->head = *static_cast<void**>(block);
                return static_cast<T*>(block);
            }
        }
        return static_cast<T*>(::operator new(size));
    }
    void deallocate(T* p, size_t n) {
        size_t size = std::max(n * sizeof(T), sizeof(void*));
        std::lock_guard lock(cache->mutex);
        if (size != cache->blockSize) {
            ::operator delete(p);
            return;
        }
        *reinterpret_cast<void**>(p) = cache->head;
        cache->head = p;
    }
    template <typename U>
    bool operator==(const RecyclingAllocator<U>& other) const {
        return cache == other.cache;
    }
};

}  // namespace

struct FramePool::ReturnToPool {
    std::weak_ptr<FramePool> pool;
    void operator()(VideoFrame* frame) const {
        if (auto owner = pool.lock()) {
            owner->recycle(frame);
            return;
        }
        delete frame;
    }
};

FramePool::FramePool(PixelFormat format, int width, int height, size_t maximumIdle,
                     FrameStorageAllocator allocator)
    : format_(format),
      width_(width),
      height_(height),
      maximumIdle_(maximumIdle),
      allocator_(std::move(allocator)),
      blocks_(std::make_shared<BlockCache>()) {
    idle_.reserve(maximumIdle);
}

FramePool::~FramePool() = default;

std::shared_ptr<FramePool> FramePool::make(PixelFormat format, int width, int height, size_t maximumIdle,
                                           FrameStorageAllocator allocator) {
    // Validate the size up front so acquire() never throws on a bad pool.
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768 ||
        (format == PixelFormat::NV12 && ((width | height) & 1)))
        throw Error("Invalid video frame size");
    return std::shared_ptr<FramePool>(
        new FramePool(format, width, height, maximumIdle, std::move(allocator)));
}

std::shared_ptr<VideoFrame> FramePool::acquire() {
    std::unique_ptr<VideoFrame> frame;
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            frame = std::move(idle_.back());
            idle_.pop_back();
        } else {
            ++totalAllocated_;
        }
    }
    if (!frame) frame.reset(new VideoFrame(format_, width_, height_, &allocator_));
    VideoFrame* raw = frame.release();
    return std::shared_ptr<VideoFrame>(raw, ReturnToPool{weak_from_this()},
                                       RecyclingAllocator<VideoFrame>(blocks_));
}

void FramePool::recycle(VideoFrame* frame) {
    frame->pts = MediaTime();
    frame->duration = MediaTime();
    frame->fullRange_ = false;
    std::unique_ptr<VideoFrame> owned(frame);
    std::lock_guard lock(mutex_);
    if (idle_.size() < maximumIdle_) idle_.push_back(std::move(owned));
}

size_t FramePool::idleCount() const {
    std::lock_guard lock(mutex_);
    return idle_.size();
}

void FramePool::flush() {
    std::vector<std::unique_ptr<VideoFrame>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(idle_);
        idle_.reserve(maximumIdle_);
    }
}

size_t FramePool::totalAllocated() const {
    std::lock_guard lock(mutex_);
    return totalAllocated_;
}

}  // namespace doziv
