#pragma once
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomCaptureInfo.h"
#include "ZoomTimeline/ZoomSegment.h"
#include "ZoomTimeline/ZoomTimelineInfo.h"

#include <vector>

namespace doziv {

// Moving automatic zooms (synthesized pans and cursor-path follows) re-timed so that they pass through
// every recorded click and typing position at its time, hold still while the user types in one place and
// leave one target for the next only as late as the distance allows; and their reduce-motion copies.
struct ZoomActionPathTiming {
    struct Options {
        bool includeTyping = false;
        bool fieldFramingEnabled = false;
        bool skipsEmptyTargetClicks = false;
    };

    // Same segments, same order; only the keyframes of qualifying segments change.
    static std::vector<ZoomSegment> preservingActions(const std::vector<ZoomSegment>& segments,
                                                      const ZoomTimelineInfo* timeline,
                                                      const ZoomCaptureInfo& capture, const Options& options);
    // Each follow path replaced by one still zoom that frames the whole path.
    static std::vector<ZoomSegment> reducedMotionCopies(const std::vector<ZoomSegment>& segments,
                                                        const Rect& masterRect);
};

}  // namespace doziv
