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
    // frameDuration × gapFactor on a fine timescale; the factor is fractional in general.
    const int32_t scale = 1'000'000'000;
    MediaTime threshold = MediaTime::fromSeconds(frameDuration.seconds() * gapFactor, scale);
    if (gap.isNumeric() && gap >= threshold) return lastAppendedPTS + frameDuration;
    return std::nullopt;
}

}  // namespace doziv
