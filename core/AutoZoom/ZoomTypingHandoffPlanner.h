#pragma once
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomSegment.h"
#include "ZoomTimeline/ZoomTypingHandoff.h"

#include <optional>
#include <vector>

namespace doziv {

// Typing hand-offs between consecutive automatic zooms in delivered time: while one lasts the picture
// holds the leaving zoom's framing, then pans straight to the receiving zoom's framing instead of
// zooming out and in again. Ramps here are always the segments' own with the soft style as fallback.
class ZoomTypingHandoffPlanner {
public:
    // The leaving and receiving segments point into the caller's array.
    struct Pair {
        ZoomTypingHandoff handoff;
        const ZoomSegment* from = nullptr;
        const ZoomSegment* to = nullptr;
    };

    // Whether a segment may take part in a hand-off at all.
    static bool eligibleOwner(const ZoomSegment& segment);
    // An eligible owner whose path (if any) the generator wrote.
    static bool bridgeOwner(const ZoomSegment& segment);
    // When the leaving zoom's outgoing hand-off may begin: after the one it received, if any.
    static double handoffStart(const ZoomSegment& leaving, const std::optional<ZoomTypingHandoff>& received);
    static bool holdsSameCrop(const ZoomSegment& a, const ZoomSegment& b, const Rect& masterRect);
    // The first pair in array order whose hand-off holds t and whose receiving side agrees in every field.
    static std::optional<Pair> active(double t, const std::vector<ZoomSegment>& segments);
    static Rect crop(double t, const Pair& pair, const Rect& masterRect, bool reduceMotion);
};

}  // namespace doziv
