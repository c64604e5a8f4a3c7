#pragma once
#include "Utilities/Geometry.h"
#include "Video/ZoomMotionStyle.h"
#include "ZoomTimeline/ZoomSegment.h"

#include <optional>
#include <string>
#include <vector>

namespace doziv {

class ZoomSegmentTimeIndex;

// Which part of the recorded picture is shown at an instant: the master rectangle when no zoom is
// active, the zoom's framing while it holds, an eased rectangle while it ramps, with follow paths,
// framing fragments and typing hand-offs applied. Every picture, overlay and visibility check asks
// here so that they agree. Pure functions; everything is in master capture pixels.
class ZoomCropEvaluator {
public:
    // Why a segment cannot take part in crop evaluation (a bound or the centre is no finite number,
    // start is not before end, the scale is no finite number or below 1); nothing for a usable one.
    // Refused segments are passed over as if absent.
    static std::optional<std::string> refusalReason(const ZoomSegment& segment);

    // The crop at time t. `segments` are in timeline order; the first one containing t decides.
    static Rect cropRect(double t, const std::vector<ZoomSegment>& segments, const Rect& masterRect,
                         ZoomMotionStyle motion, bool reduceMotion);
    // The same, over only the segments the index finds at t (no copies); equal to the plain form.
    static Rect cropRect(double t, const std::vector<ZoomSegment>& segments,
                         const ZoomSegmentTimeIndex& index, const Rect& masterRect, ZoomMotionStyle motion,
                         bool reduceMotion);

    // The centre of one segment with `time` as its plateau time (the presentation time defaults to it).
    static Point centerPoint(double time, const ZoomSegment& segment, const Rect& masterRect,
                             bool reduceMotion, std::optional<double> presentationTime = std::nullopt);
    // A crop of the master's aspect at `scale` around `center`, shifted (never shrunk) inside the master.
    static Rect cropRect(Point center, double scale, const Rect& masterRect);
    // Piecewise cubic Hermite per axis with harmonic-mean tangents, clamped into the master.
    static Point interpolatedCenter(double t, const std::vector<ZoomPathKeyframe>& keyframes,
                                    const Rect& masterRect);
    static Rect interpolateRect(const Rect& from, const Rect& to, double t);
    // Finite values and strictly increasing times.
    static bool validInterpolationPath(const std::vector<ZoomPathKeyframe>& keyframes);
    static Point clampPoint(Point point, const Rect& rect);

    // The crop of one active segment at t (its containment already established).
    static Rect activeSegmentCrop(double t, const ZoomSegment& segment, const Rect& masterRect,
                                  ZoomMotionStyle motion, bool reduceMotion);
    // The ramp between master and target at constant zoom speed, glued to the edges the target touches.
    static Rect cinematicRamp(const Rect& masterRect, const Rect& target, double u, bool zoomingIn);
    // The centre of a segment at (presentation, plateau) before any ramp: fragments, then a follow path.
    static Point framingCenter(const ZoomSegment& segment, double presentationTime, double plateauTime,
                               const Rect& masterRect, bool reduceMotion);
};

}  // namespace doziv
