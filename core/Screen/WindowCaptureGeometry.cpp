#include "Screen/WindowCaptureGeometry.h"

#include "Screen/ScreenStreamBackend.h"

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

std::vector<std::pair<uint32_t, uint32_t>> displayReconfigurations(
    const std::vector<MonitorSnapshot>& before, const std::vector<MonitorSnapshot>& after) {
    std::vector<std::pair<uint32_t, uint32_t>> changes;
    for (const auto& old : before) {
        auto it =
            std::find_if(after.begin(), after.end(), [&](auto& m) { return m.displayID == old.displayID; });
        if (it == after.end()) {
            changes.emplace_back(old.displayID, kDisplayRemoveFlag);
            continue;
        }
        uint32_t flags = 0;
        if (it->frame.origin != old.frame.origin) flags |= kDisplayMovedFlag;
        if (it->frame.size != old.frame.size) flags |= kDisplaySetModeFlag;
        if (flags) changes.emplace_back(old.displayID, flags);
    }
    for (const auto& fresh : after)
        if (std::none_of(before.begin(), before.end(),
                         [&](auto& m) { return m.displayID == fresh.displayID; }))
            changes.emplace_back(fresh.displayID, kDisplayAddFlag);
    return changes;
}

}  // namespace doziv
