#include "Video/PixelBufferPoolManager.h"

#include <algorithm>
#include <vector>

namespace doziv {

PixelBufferPoolError PixelBufferPoolError::creationFailed(int32_t status) {
    return {PixelBufferPoolErrorCode::creationFailed, status,
            "Failed to create pixel buffer pool: " + std::to_string(status)};
}

PixelBufferPoolError PixelBufferPoolError::bufferAllocationFailed(int32_t status) {
    return {PixelBufferPoolErrorCode::bufferAllocationFailed, status,
            "Failed to allocate pixel buffer: " + std::to_string(status)};
}

PixelBufferPoolError PixelBufferPoolError::poolNotInitialized() {
    return {PixelBufferPoolErrorCode::poolNotInitialized, 0, "Pixel buffer pool not initialized"};
}

Json PixelBufferPoolConfiguration::poolAttributes() const {
    return Json{{"minimumBufferCount", poolSize}};
}

Json PixelBufferPoolConfiguration::pixelBufferAttributes() const {
    return Json{{"pixelFormat", pixelFormat}, {"width", width}, {"height", height}};
}

PixelBufferPoolManager::PixelBufferPoolManager(PixelBufferPoolConfiguration configuration)
    : configuration_(configuration) {}

void PixelBufferPoolManager::initialize() {
    std::lock_guard lock(lock_);
    const auto& c = configuration_;
    PixelFormat format;
    if (c.pixelFormat == kPixelFormat32BGRA)
        format = PixelFormat::BGRA;
    else if (c.pixelFormat == kPixelFormat420YpCbCr8BiPlanarVideoRange ||
             c.pixelFormat == kPixelFormat420YpCbCr8BiPlanarFullRange)
        format = PixelFormat::NV12;
    else
        throw PixelBufferPoolError::creationFailed(statusInvalidPixelFormat);
    std::shared_ptr<FramePool> pool;
    try {
        pool = FramePool::make(format, c.width, c.height, static_cast<size_t>(std::max(c.poolSize, 1)));
    } catch (const Error&) {
        throw PixelBufferPoolError::creationFailed(statusInvalidSize);
    }
    pool_ = pool;
    // Create the ready buffers and hand them straight back so the pool holds them.
    std::vector<std::shared_ptr<VideoFrame>> warm;
    for (int i = 0; i < c.poolSize; ++i) {
        warm.push_back(pool_->acquire());
        ++totalAllocated_;
    }
}

std::shared_ptr<VideoFrame> PixelBufferPoolManager::getBuffer() {
    std::lock_guard lock(lock_);
    if (!pool_) return nullptr;
    std::shared_ptr<VideoFrame> frame;
    try {
        frame = pool_->acquire();
    } catch (const std::exception&) {
        return nullptr;
    }
    if (configuration_.pixelFormat == kPixelFormat420YpCbCr8BiPlanarFullRange) frame->setFullRange(true);
    ++buffersInUse_;
    return frame;
}

void PixelBufferPoolManager::returnBuffer(const std::shared_ptr<VideoFrame>&) {
    std::lock_guard lock(lock_);
    buffersInUse_ = std::max(buffersInUse_ - 1, 0);
}

void PixelBufferPoolManager::flush() {
    std::lock_guard lock(lock_);
    if (pool_) pool_->flush();
}

void PixelBufferPoolManager::invalidate() {
    std::lock_guard lock(lock_);
    pool_.reset();
    buffersInUse_ = 0;
    totalAllocated_ = 0;
}

PixelBufferPoolManager::Statistics PixelBufferPoolManager::statistics() const {
    std::lock_guard lock(lock_);
    return {buffersInUse_, totalAllocated_};
}

}  // namespace doziv
