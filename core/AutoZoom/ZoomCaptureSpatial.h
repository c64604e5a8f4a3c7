#pragma once
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomCaptureInfo.h"

namespace doziv {

// Recorded positions brought into the master rectangle in which automatic zooms are computed: origin
// zero, the capture's output size.
struct ZoomCaptureSpatial {
    // True when the capture's master rectangle differs from (0, 0, output size) by more than half a pixel:
    // its recorded points and sizes are then in the older point space and need scaling.
    static bool needsLegacyPointScale(const ZoomCaptureInfo& capture);
    // A recorded point in the master rectangle: scaled out of the point space when needed, then clamped
    // into (0, 0, output width, output height). Never fails.
    static Point canonicalPoint(double x, double y, const ZoomCaptureInfo& capture);
    // (0, 0, output width, output height).
    static Rect outputRect(const ZoomCaptureInfo& capture);
    // The rectangle spanned by the canonical points of (x, y) and (x + w, y + h).
    static Rect canonicalRect(double x, double y, double w, double h, const ZoomCaptureInfo& capture);
};

}  // namespace doziv
