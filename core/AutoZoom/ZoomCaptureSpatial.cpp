#include "AutoZoom/ZoomCaptureSpatial.h"

#include <algorithm>
#include <cmath>

namespace doziv {

Rect ZoomCaptureSpatial::outputRect(const ZoomCaptureInfo& capture) {
    return Rect(0, 0, static_cast<double>(capture.outputSize.width),
                static_cast<double>(capture.outputSize.height));
}

bool ZoomCaptureSpatial::needsLegacyPointScale(const ZoomCaptureInfo& capture) {
    const auto& m = capture.masterRect;
    const double w = static_cast<double>(capture.outputSize.width);
    const double h = static_cast<double>(capture.outputSize.height);
    // A NaN difference compares false: such a master is taken as it stands.
    return std::abs(m.width - w) > 0.5 || std::abs(m.height - h) > 0.5 || std::abs(m.x) > 0.5 ||
           std::abs(m.y) > 0.5;
}

Point ZoomCaptureSpatial::canonicalPoint(double x, double y, const ZoomCaptureInfo& capture) {
    const double w = static_cast<double>(capture.outputSize.width);
    const double h = static_cast<double>(capture.outputSize.height);
    const auto& m = capture.masterRect;
    if (needsLegacyPointScale(capture) && m.width > 0 && m.height > 0) {
        x = (x - m.x) * w / m.width;
        y = (y - m.y) * h / m.height;
    }
    // Raised then lowered into the output frame; a coordinate that is no number becomes 0.
    x = std::min(std::max(x, 0.0), std::max(w, 0.0));
    y = std::min(std::max(y, 0.0), std::max(h, 0.0));
    if (std::isnan(x)) x = 0;
    if (std::isnan(y)) y = 0;
    return {x, y};
}

Rect ZoomCaptureSpatial::canonicalRect(double x, double y, double w, double h,
                                       const ZoomCaptureInfo& capture) {
    const Point a = canonicalPoint(x, y, capture);
    const Point b = canonicalPoint(x + w, y + h, capture);
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

}  // namespace doziv
