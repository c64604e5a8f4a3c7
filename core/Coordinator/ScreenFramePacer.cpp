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

}  // namespace doziv
