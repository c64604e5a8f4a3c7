#pragma once
#include "Utilities/Geometry.h"
#include "Video/ZoomMotionStyle.h"
#include "ZoomTimeline/ZoomCaptureInfo.h"
#include "ZoomTimeline/ZoomSegment.h"

#include <optional>
#include <utility>
#include <vector>

namespace doziv {

// How far to zoom for a recorded target, and how long zooms take to ramp in and out. Scales are fitted
// so the target fits with a margin, then snapped onto a short ladder (1.5, 1.8, 2.2, then the peak) so
// zooms across a recording look alike. Rectangles are in master capture pixels. Pure functions.
class ZoomFramingScales {
public:
    struct Ramps {
        double rampIn = 0;
        double rampOut = 0;
        friend bool operator==(const Ramps&, const Ramps&) = default;
    };
    struct TrailingZoom {
        std::vector<ZoomSegment> segments;
        std::optional<double> steeringCutoff;
    };

    static constexpr double trailingZoomMinimumHoldSeconds = 0.5;

    static bool validFramingRect(const Rect& rect);
    // The largest rung at most 5 % above the fit (capped at the peak), else the fit itself.
    static double fittedScaleOnLadder(double fittedScale, double peak);
    static double constrainedFramingScale(double preferredFit, double hardFit, double peak);
    static double fieldFramingScale(const Rect& field, const Rect& masterRect, double peak);
    static Point fieldFramingCenter(const Rect& field, double scale, const Rect& masterRect,
                                    std::optional<double> anchorX);
    static double menuFramingScale(const Rect& menu, const Rect& masterRect, double peak);
    static double windowFramingScale(const Rect& window, const Rect& masterRect, double peak);
    // The share of a raw target rectangle (raw size in recorded units) that survived clamping.
    static double clampRetainedFraction(const Rect& clamped, double rawWidth, double rawHeight,
                                        const ZoomCaptureInfo& capture);

    // The motion style's ramps, shortened to fit short segments.
    static Ramps intrinsicRampDurations(const ZoomSegment& segment, ZoomMotionStyle fallback);
    static double handedExitRampIn(const ZoomSegment& segment, ZoomMotionStyle fallback);
    // The ramps with the segment's typing hand-offs applied; every zoom consumer uses this one.
    static Ramps rampDurations(const ZoomSegment& segment, ZoomMotionStyle fallback);

    // Keeps the last automatic zoom from being cut off by the end of the video.
    static TrailingZoom endingTrailingZoom(std::vector<ZoomSegment> segments, double lastAction,
                                           double inactivity, double zoomOutDuration, double videoDuration);

private:
    static double targetFramingScale(const Rect& target, const Rect& masterRect, double peak, double margin);
};

}  // namespace doziv
