#include "Coordinator/SampleBufferRetiming.h"

#include <cstring>

namespace doziv {

std::optional<AudioBuffer> SampleBufferRetiming::copy(const AudioBuffer& buffer, const MediaTime& target) {
    if (!buffer.pts.isNumeric() || !target.isNumeric()) return std::nullopt;
    AudioBuffer result = buffer;
    result.pts = target;
    return result;
}

std::shared_ptr<VideoFrame> SampleBufferRetiming::copy(const VideoFrame& frame, const MediaTime& target,
                                                       const std::shared_ptr<FramePool>& pool) {
    if (!target.isNumeric()) return nullptr;
    std::shared_ptr<VideoFrame> result;
    try {
        if (pool && pool->format() == frame.format() && pool->width() == frame.width() &&
            pool->height() == frame.height()) {
            result = pool->acquire();
        } else {
            result = VideoFrame::make(frame.format(), frame.width(), frame.height());
        }
    } catch (const std::exception&) {
        return nullptr;
    }
    if (!result) return nullptr;
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        const int rowBytes = frame.rowBytes(plane);
        for (int row = 0; row < frame.planeHeight(plane); ++row) {
            std::memcpy(result->data(plane) + static_cast<size_t>(row) * result->stride(plane),
                        frame.data(plane) + static_cast<size_t>(row) * frame.stride(plane), rowBytes);
        }
    }
    result->setFullRange(frame.fullRange());
    result->pts = target;
    result->duration = frame.duration;
    return result;
}

}  // namespace doziv
