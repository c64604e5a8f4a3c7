#include "Render/WatermarkFrameCompositor.h"

#include "Raster/PixelOps.h"
#include "Raster/RasterContext.h"
#include "Utilities/Log.h"

#include <cstring>

namespace doziv {

WatermarkFrameCompositor::WatermarkFrameCompositor(BadgeMaker badgeMaker)
    : badgeMaker_(std::move(badgeMaker)) {}

int WatermarkFrameCompositor::cacheBuilds() const {
    std::lock_guard lock(lock_);
    return cacheBuilds_;
}

std::shared_ptr<VideoFrame> WatermarkFrameCompositor::stamped(const std::shared_ptr<VideoFrame>& source) {
    return makeStamped(source);
}

std::optional<WatermarkFrameCompositor::Cache> WatermarkFrameCompositor::buildCache(int width,
                                                                                    int height) const {
    auto badge = badgeMaker_ ? badgeMaker_(width, height, labelText) : std::nullopt;
    if (!badge || !badge->image || badge->image->format() != PixelFormat::BGRA) return std::nullopt;
    Cache cache;
    cache.width = width;
    cache.height = height;
    cache.stamp = std::move(*badge);
    cache.pool = FramePool::make(PixelFormat::BGRA, width, height, poolAllocationThreshold);
    return cache;
}

void WatermarkFrameCompositor::noteFailure() {
    int failures;
    {
        std::lock_guard lock(lock_);
        failures = ++consecutiveFailures_;
    }
    logWarning("WatermarkFrameCompositor", "The watermark badge could not be drawn ({} in a row)", failures);
    if (failures >= maximumConsecutiveFailures) throw WatermarkError();
}

std::shared_ptr<VideoFrame> WatermarkFrameCompositor::makeStamped(const std::shared_ptr<VideoFrame>& source) {
    if (!source || source->width() < 2 || source->height() < 2 || source->format() != PixelFormat::BGRA)
        return nullptr;
    std::optional<Cache> cache;
    {
        std::lock_guard lock(lock_);
        if (lastStamped_ && lastSource_ == source) return lastStamped_;
        cache = cache_;
    }
    if (!cache || cache->width != source->width() || cache->height != source->height()) {
        cache = buildCache(source->width(), source->height());
        if (!cache) {
            noteFailure();
            return nullptr;
        }
        std::lock_guard lock(lock_);
        cache_ = cache;
        ++cacheBuilds_;
        lastSource_.reset();
        lastStamped_.reset();
    }
    // Frames held downstream (the memo's among them) count against the threshold.
    if (cache->pool->totalAllocated() - cache->pool->idleCount() >= poolAllocationThreshold) return nullptr;
    auto output = cache->pool->acquire();
    if (!output) return nullptr;

    const int rowBytes = source->width() * 4;
    for (int y = 0; y < source->height(); ++y)
        std::memcpy(output->data() + static_cast<ptrdiff_t>(y) * output->stride(),
                    source->data() + static_cast<ptrdiff_t>(y) * source->stride(),
                    static_cast<size_t>(rowBytes));
    const auto& badge = cache->stamp;
    const PixelRect frame{0, 0, source->width(), source->height()};
    const PixelRect place = badge.bounds.intersection(frame);
    if (!place.isEmpty()) {
        const auto picture = PixelView::of(*badge.image);
        PixelOps::drawOver(
            PixelView::of(*output),
            picture.sub(place.x - badge.bounds.x, place.y - badge.bounds.y, place.width, place.height),
            place.x, place.y, 255, nullptr, RasterContext::shared());
    }
    output->pts = source->pts;
    output->duration = source->duration;
    output->setFullRange(source->fullRange());

    std::lock_guard lock(lock_);
    consecutiveFailures_ = 0;
    lastSource_ = source;
    lastStamped_ = output;
    return output;
}

}  // namespace doziv
