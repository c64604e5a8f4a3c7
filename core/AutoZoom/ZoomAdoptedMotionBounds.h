#pragma once
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomSegment.h"

#include <optional>
#include <vector>

namespace doziv {

// Speed checks for a follow path that replaces part of another: how fast a path moves as the crop
// evaluation draws it, and whether adopted motion stays within 2.4 crop sizes per second or at least no
// faster than the motion it replaces. Pure functions.
class ZoomAdoptedMotionBounds {
public:
    // The largest horizontal (x) and vertical (y) speeds, pixels per second, of the Hermite path within
    // [from, to]; nothing for a bound or a speed that is no finite number; zero for fewer than 2 keyframes.
    static std::optional<Point> maximumInterpolatedSpeedInValidPath(
        const std::vector<ZoomPathKeyframe>& keyframes, double from, double to);
    static bool adoptedMotionIsBounded(const ZoomSegment& before, const ZoomSegment& after, double from,
                                       double to, const Rect& masterRect);
};

}  // namespace doziv
