#pragma once
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomSegment.h"
#include "ZoomTimeline/ZoomTimelineEvent.h"

#include <optional>
#include <utility>
#include <vector>

namespace doziv {

// Where a canvas framing set to follow looks over a whole recording, when the canvas shows only a
// window of the recorded picture: anchors from what the user did (and where the cursor rested), merged
// when close, joined by a path that moves at a bounded speed, holds on them and drifts home after long
// idle stretches. Pure functions; points are crop centres in master pixels.
class ZoomFollowFramingPlanner {
public:
    struct Anchor {
        double time = 0;
        double holdEnd = 0;
        Point point;
        bool isStrong = true;
        friend bool operator==(const Anchor&, const Anchor&) = default;
    };
    using ScrollRun = std::pair<double, double>;

    static constexpr double minTransitionSeconds = 0.4;
    static constexpr double maxTransitionSeconds = 1.2;
    static constexpr double maxPanSpeedCropWidthsPerSecond = 1.5;
    static constexpr double mergeRadiusCropFraction = 0.25;
    static constexpr double clickDebounceSeconds = 0.15;
    static constexpr double idleHomeSeconds = 10.0;
    static constexpr double idleHomeTransitionSeconds = 2.0;
    static constexpr double dwellClusterRadiusPixels = 24;
    static constexpr double dwellMinimumSeconds = 1.5;
    static constexpr double weakAnchorSuppressionSeconds = 1.5;
    static constexpr double scrollRunGapBreakSeconds = 1.0;
    static constexpr int minimumAnchors = 3;

    // Nothing when no follow path should be drawn (no room to move, fewer than three anchors, …).
    static std::optional<std::vector<ZoomPathKeyframe>> plan(const std::vector<ZoomTimelineEvent>& events,
                                                             double durationSeconds, const Rect& masterRect,
                                                             Size cropSize);
    // The planned centre at a time; nothing for an empty path.
    static std::optional<Point> center(double t, const std::vector<ZoomPathKeyframe>& keyframes,
                                       bool reduceMotion);

    static std::vector<Anchor> extractAnchors(const std::vector<ZoomTimelineEvent>& sortedEvents,
                                              const Rect& masterRect, Size cropSize);
    static std::vector<Anchor> dwellAnchors(const std::vector<ZoomTimelineEvent>& events,
                                            const Rect& masterRect, Size cropSize,
                                            const std::vector<Anchor>& strongAnchors,
                                            const std::vector<ScrollRun>& scrollRuns);
    static std::vector<Anchor> mergeAnchors(const std::vector<Anchor>& anchors, Size cropSize);
    static std::vector<ZoomPathKeyframe> synthesizePath(const std::vector<Anchor>& anchors,
                                                        double durationSeconds, const Rect& masterRect,
                                                        Size cropSize);
    static Point clampToRails(Point point, const Rect& masterRect, Size cropSize);
};

}  // namespace doziv
