#pragma once
// Shifts a sample to a new presentation time without changing the original: the first sample lands
// exactly on the target and later ones keep their spacing.
#include "Utilities/MediaTime.h"
#include "Video/AudioBuffer.h"
#include "Video/VideoFrame.h"

#include <memory>
#include <optional>

namespace doziv {

class SampleBufferRetiming {
public:
    SampleBufferRetiming() = delete;

    // Nothing unless the buffer's time and the target are both numeric.
    static std::optional<AudioBuffer> copy(const AudioBuffer& buffer, const MediaTime& target);

    // A frame holds its own planes, so its copy carries the pixels too; drawn from `pool` when it
    // matches the frame's format and size. A frame has one timing entry, so only the target must be
    // numeric; the duration stays.
    static std::shared_ptr<VideoFrame> copy(const VideoFrame& frame, const MediaTime& target,
                                            const std::shared_ptr<FramePool>& pool = nullptr);
};

}  // namespace doziv
