#include "Render/FrameSampler.h"

#include "Render/CancellationError.h"
#include "Utilities/Log.h"

#include <algorithm>

namespace doziv {

FrameSampler::FrameSampler(AssetReader& reader, double start, CancellationToken token)
    : reader_(reader), token_(std::move(token)) {
    reader_.seek(MediaTime::fromSeconds(start, 600));
    next_ = read();
}

std::shared_ptr<VideoFrame> FrameSampler::at(double time, double tolerance) {
    while (next_ && next_->pts.seconds() <= time + 1e-6) {
        current_ = std::move(next_);
        next_ = read();
    }
    if (current_) {
        if (next_) return current_;
        const double end = current_->pts.seconds() + std::max(current_->duration.seconds(), 0.0);
        return time <= end + tolerance ? current_ : nullptr;
    }
    if (next_ && next_->pts.seconds() - time <= tolerance) return next_;
    return nullptr;
}

std::shared_ptr<VideoFrame> FrameSampler::read() {
    if (token_ && token_()) throw CancellationError();
    try {
        return reader_.nextVideoFrame();
    } catch (const AssetReaderError& error) {
        logWarning("FrameSampler", "A frame could not be decoded: {}", error.description());
        return nullptr;
    }
}

}  // namespace doziv
