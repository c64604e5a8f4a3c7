#pragma once
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomCaptureInfo.h"
#include "ZoomTimeline/ZoomSegment.h"
#include "ZoomTimeline/ZoomTimelineInfo.h"
#include "ZoomTimeline/ZoomTypingHandoff.h"

#include <functional>
#include <optional>
#include <utility>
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

    // The delivery's own time edits, handed in by the composition that owns them.
    using CutRange = std::pair<double, double>;           // closed range of source seconds left out
    using DeliveredTime = std::function<double(double)>;  // source time through cuts and speed regions
    using VisibleCopies = std::function<std::vector<ZoomSegment>(const std::vector<ZoomSegment>&)>;

    // The delivered segments with both hand-off fields cleared, then set for every typing hand-off the
    // recorded events prove: a click into a text field while a zoom holds, and typing into that field,
    // framed by the next "field" zoom. An empty time map is the identity; empty copies are the segments.
    static std::vector<ZoomSegment> preparing(const std::vector<ZoomSegment>& source,
                                              const std::vector<ZoomSegment>& delivered,
                                              const ZoomTimelineInfo* timeline,
                                              const std::vector<CutRange>& cuts,
                                              const DeliveredTime& deliveredTime,
                                              const VisibleCopies& visibleCopies);

    // Adds hand-offs between automatic zooms at most 0.25 s apart whose framings are close, unless the pan
    // would hide a visible cursor that an ordinary zoom-out would show; then the pan starts earlier, in
    // whole 1/60 s steps, or the pair gets none. Hand-offs already present stay.
    static std::vector<ZoomSegment> bridgingAdjacent(const std::vector<ZoomSegment>& source,
                                                     const std::vector<ZoomSegment>& delivered,
                                                     const std::optional<Rect>& masterRect,
                                                     const std::vector<CutRange>& cuts,
                                                     const ZoomTimelineInfo* cursorTimeline,
                                                     const ZoomCaptureInfo* capture,
                                                     const VisibleCopies& visibleCopies);

    static constexpr size_t maximumSourceSegments = 10000;
    static constexpr size_t maximumTimelineEvents = 1000000;
};

}  // namespace doziv
