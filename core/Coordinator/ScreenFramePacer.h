#pragma once
// The rule that fills the idle gaps a static screen leaves: the capture delivers no new frame while
// nothing changes, so the writer repeats the last frame at the session's frame rate.
#include "Utilities/MediaTime.h"

#include <cstdint>
#include <optional>

namespace doziv {

struct ScreenFramePacingPolicy {
    MediaTime frameDuration;  // 1 / frame rate
    double gapFactor = 2.0;   // how many frame durations old the newest frame must be

    ScreenFramePacingPolicy(int frameRate, double gapFactor);

    // The time of a duplicate one frame after the last written one, once that frame is at least
    // gapFactor frame durations old; nothing otherwise (or when either time is unusable).
    std::optional<MediaTime> syntheticPTS(const MediaTime& lastAppendedPTS, const MediaTime& now) const;

    // The time of a duplicate that has to go in before a new frame at `framePTS`: one frame after the
    // last written one, while a whole empty slot lies between them. The timer trails the clock by one
    // to two frames, so without this a new frame would leave a hole behind the last duplicate.
    std::optional<MediaTime> catchUpPTS(const MediaTime& lastAppendedPTS, const MediaTime& framePTS) const;

    // Frame slots left empty between two frames written one after the other.
    int64_t missingSlots(const MediaTime& previousPTS, const MediaTime& pts) const;
};

}  // namespace doziv
