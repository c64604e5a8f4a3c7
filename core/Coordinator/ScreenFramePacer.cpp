#include "Coordinator/ScreenFramePacer.h"

#include <algorithm>
#include <cmath>

namespace doziv {

ScreenFramePacingPolicy::ScreenFramePacingPolicy(int frameRate, double factor)
    : frameDuration(1, std::max(frameRate, 1)), gapFactor(std::max(factor, 1.5)) {}

std::optional<MediaTime> ScreenFramePacingPolicy::syntheticPTS(const MediaTime& lastAppendedPTS,
                                                               const MediaTime& now) const {
    if (!lastAppendedPTS.isValid() || !now.isValid()) return std::nullopt;
    if (!(lastAppendedPTS > MediaTime::zero())) return std::nullopt;
    MediaTime gap = now - lastAppendedPTS;
    // frameDuration × gapFactor as an exact ratio, so a gap of exactly two frames counts.
    const auto factorThousandths = static_cast<int32_t>(std::lround(gapFactor * 1000.0));
    MediaTime threshold = frameDuration.multiplyByRatio(factorThousandths, 1000);
    if (gap.isNumeric() && gap >= threshold) return lastAppendedPTS + frameDuration;
    return std::nullopt;
}

std::optional<MediaTime> ScreenFramePacingPolicy::catchUpPTS(const MediaTime& lastAppendedPTS,
                                                             const MediaTime& framePTS) const {
    if (!lastAppendedPTS.isNumeric() || !framePTS.isNumeric()) return std::nullopt;
    if (!(lastAppendedPTS > MediaTime::zero())) return std::nullopt;
    // Half a frame of tolerance either way: a frame 1.5 durations on stands in the slot after next.
    // Compared as 2 × gap ≥ 3 frames, which stays exact on the frame rate's timescale.
    if ((framePTS - lastAppendedPTS).multiplyByRatio(2, 1) >= frameDuration.multiplyByRatio(3, 1))
        return lastAppendedPTS + frameDuration;
    return std::nullopt;
}

int64_t ScreenFramePacingPolicy::missingSlots(const MediaTime& previousPTS, const MediaTime& pts) const {
    if (!previousPTS.isNumeric() || !pts.isNumeric() || !(previousPTS > MediaTime::zero())) return 0;
    const double frames = (pts - previousPTS).seconds() / frameDuration.seconds();
    return std::max<int64_t>(0, std::llround(frames) - 1);
}

}  // namespace doziv
