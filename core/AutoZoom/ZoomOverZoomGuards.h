#pragma once
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomSegment.h"
#include "ZoomTimeline/ZoomSegmentGenerator.h"
#include "ZoomTimeline/ZoomTimelineEvent.h"

#include <array>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace doziv {

// The over-zoom guards of automatic zoom generation: rapid clicking all over the screen (churn), clicks
// on large empty page areas, and a target zoomed again and again. Pure functions.
struct ZoomOverZoomGuards {
    static constexpr int churnMinimumClicks = 4;
    static constexpr double churnWindowSeconds = 3.0;
    static constexpr double churnSpanFraction = 0.6;
    static constexpr int repeatTargetMinimumCount = 3;
    static constexpr double repeatTargetRadiusFraction = 0.04;
    static constexpr double repeatTargetMinimumGap = 10.0;
    static constexpr double emptyTargetMinimumAreaFraction = 0.25;
    static constexpr std::array<std::string_view, 3> emptyTargetRoles{"AXGroup", "AXUnknown", "AXScrollArea"};

    // Positions, in `events` as given, of the clicks (and right clicks and drag ends the policy zooms on)
    // that belong to a burst of at least four clicks within 3 s spread over more than 60 % of the master.
    // The caller passes the list in the order it walks, so the positions name the same events.
    static std::unordered_set<size_t> churnClickIndices(const std::vector<ZoomTimelineEvent>& events,
                                                        const ZoomCaptureInfo& capture,
                                                        const Rect& masterRect,
                                                        const ZoomSegmentGeneratorPolicy& policy);
    // The same over an ordered view of a log that is not copied.
    static std::unordered_set<size_t> churnClickIndices(const std::vector<const ZoomTimelineEvent*>& events,
                                                        const ZoomCaptureInfo& capture,
                                                        const Rect& masterRect,
                                                        const ZoomSegmentGeneratorPolicy& policy);
    static bool isEmptyTargetClick(const ZoomTimelineEvent& event, std::optional<ZoomCursorShape> cursorShape,
                                   const ZoomCaptureInfo& capture);
    // Times of the clicks with an arrow cursor on a large unlabelled page area.
    static std::unordered_set<double> emptyTargetClickTimes(const std::vector<ZoomTimelineEvent>& events,
                                                            const ZoomCaptureInfo& capture);
    static std::unordered_set<double> emptyTargetClickTimes(
        const std::vector<const ZoomTimelineEvent*>& events, const ZoomCaptureInfo& capture);
    // Removes every visit but the first of a target zoomed at least three times, 10 s or more apart.
    static std::vector<ZoomSegment> applyRepeatTargetGuard(const std::vector<ZoomSegment>& segments,
                                                           const Rect& masterRect);
};

}  // namespace doziv
