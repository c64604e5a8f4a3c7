#pragma once
#include "Render/MediaFileSupport.h"
#include "Video/AssetReader.h"

#include <memory>

namespace doziv {

// The picture showing at each of a rising series of times, read forward through one reader (no
// seek per sample). Polls the token before every decoded frame (CancellationError).
class FrameSampler {
public:
    FrameSampler(AssetReader& reader, double start, CancellationToken token);

    // Null when no frame shows at `time`: before the first frame by more than `tolerance`, or after
    // the last frame's end by more than it. A decoding failure ends the reading: later times get the
    // last good frame within the tolerance, then nothing.
    std::shared_ptr<VideoFrame> at(double time, double tolerance);

private:
    std::shared_ptr<VideoFrame> read();

    AssetReader& reader_;
    CancellationToken token_;
    std::shared_ptr<VideoFrame> current_, next_;
};

}  // namespace doziv
