#pragma once
// The rule that fills the idle gaps a static screen leaves: the capture delivers no new frame while
// nothing changes, so the writer repeats the last frame at the session's frame rate.
#include "Utilities/MediaTime.h"

#include <optional>

namespace doziv {

struct ScreenFramePacingPolicy {
    MediaTime frameDuration;  // 1 / frame rate
    double gapFactor = 2.0;   // how many frame durations old the newest frame must be

    ScreenFramePacingPolicy(int frameRate, double gapFactor);

    // The time of a duplicate one frame after the last written one, once that frame is at least
    // gapFactor frame durations old; nothing otherwise (or when either time is unusable).
    std::optional<MediaTime> syntheticPTS(const MediaTime& lastAppendedPTS, const MediaTime& now) const;
};

}  // namespace doziv
