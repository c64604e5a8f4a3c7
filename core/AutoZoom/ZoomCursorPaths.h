#pragma once
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomCaptureInfo.h"
#include "ZoomTimeline/ZoomSegment.h"
#include "ZoomTimeline/ZoomTimelineEvent.h"

#include <optional>
#include <utility>
#include <vector>

namespace doziv {

// Follow paths from the recorded pointer for automatic zooms whose cursor travels while they hold.
struct ZoomCursorPaths {
    static constexpr double followPathMinTravel = 24;
    static constexpr double cursorPathEdgeMarginFraction = 0.1;
    static constexpr int cursorPathEdgeMinimumRun = 2;

    struct Options {
        bool includeTyping = false;
        bool fieldFramingEnabled = false;
        bool skipsEmptyTargetClicks = false;
        std::vector<std::pair<double, double>> recordedCameraMotion;  // closed time ranges, seconds
        std::optional<double> trailingSteeringCutoff;
    };

    // The segments, same length and order, with "cursorPath" follow paths where the pointer left the
    // static crop's comfort band. `events` in time order.
    static std::vector<ZoomSegment> attachAutomaticCursorPaths(const std::vector<ZoomSegment>& segments,
                                                               const std::vector<ZoomTimelineEvent>& events,
                                                               const ZoomCaptureInfo& capture,
                                                               const Rect& masterRect,
                                                               const Options& options);
    // At least two keyframes, one of them at least 24 px from the first.
    static bool isFollowWorthyPath(const std::vector<ZoomPathKeyframe>& path);
    static bool cursorPathNeedsFollow(const std::vector<ZoomPathKeyframe>& path, const Rect& staticCrop,
                                      const Rect& masterRect, bool endingInBandCounts);
    // The visible cursor samples with a finite position, in time order.
    static std::vector<ZoomTimelineEvent> visibleCursorEvidence(const std::vector<ZoomTimelineEvent>& events);
};

}  // namespace doziv
