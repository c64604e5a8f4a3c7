#include "Screen/WindowCaptureGeometry.h"

#include <algorithm>
#include <cmath>

namespace doziv {

std::pair<int64_t, int64_t> WindowCaptureGeometry::outputSize(Size point, double scale, Size maximum) {
    auto bad = [](double v) { return !std::isfinite(v); };
    if (bad(point.width) || bad(point.height) || point.width <= 0 || point.height <= 0) return {2, 2};
    if (bad(maximum.width) || bad(maximum.height) || maximum.width < 2 || maximum.height < 2) return {2, 2};
    if (!std::isfinite(scale) || scale <= 0) scale = 1;
    const double factor =
        std::min({1.0, maximum.width / (point.width * scale), maximum.height / (point.height * scale)});
    auto dimension = [&](double v) {
        double even = std::floor(v * scale * factor / 2) * 2;
        return std::max<int64_t>(2, int64_t(even));
    };
    return {dimension(point.width), dimension(point.height)};
}

Rect WindowCaptureGeometry::appKitRect(const Rect& r, double primaryDisplayHeight) {
    return Rect(r.origin.x, primaryDisplayHeight - r.maxY(), r.size.width, r.size.height);
}

Rect WindowCaptureGeometry::letterboxRect(Size content, Size canvas) {
    if (!(content.width > 0) || !(content.height > 0) || !(canvas.width > 0) || !(canvas.height > 0))
        return Rect(0, 0, std::max(0.0, canvas.width), std::max(0.0, canvas.height));
    const double scale = std::min(canvas.width / content.width, canvas.height / content.height);
    const double width = std::clamp(std::round(content.width * scale), 1.0, canvas.width);
    const double height = std::clamp(std::round(content.height * scale), 1.0, canvas.height);
    return Rect(std::floor((canvas.width - width) / 2), std::floor((canvas.height - height) / 2), width,
                height);
}

}  // namespace doziv
