#include "Composition/ZoomSourceCrop.h"

#include "Utilities/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace doziv {

bool ZoomSourceCrop::isEnabled(const UserDefaults& defaults) {
    return defaults.isEnabledUnlessFalse(std::string(flagKey));
}

Size ZoomSourceCrop::minimumSize(const Rect& masterRect) {
    return {std::max(minimumFractionOfMaster * masterRect.width(), minimumPixels),
            std::max(minimumFractionOfMaster * masterRect.height(), minimumPixels)};
}

std::optional<Rect> ZoomSourceCrop::sanitizedRect(const Rect& crop, const Rect& masterRect) {
    if (!std::isfinite(crop.origin.x) || !std::isfinite(crop.origin.y) || !std::isfinite(crop.width()) ||
        !std::isfinite(crop.height()))
        return std::nullopt;
    if (!(masterRect.width() > 1) || !(masterRect.height() > 1)) return std::nullopt;
    const Rect cut = crop.intersection(masterRect);
    if (cut.isEmpty()) return std::nullopt;
    const Size minimum = minimumSize(masterRect);
    if (cut.width() < minimum.width || cut.height() < minimum.height) return std::nullopt;
    const bool coversMaster =
        std::abs(cut.minX() - masterRect.minX()) < 1 && std::abs(cut.minY() - masterRect.minY()) < 1 &&
        std::abs(cut.maxX() - masterRect.maxX()) < 1 && std::abs(cut.maxY() - masterRect.maxY()) < 1;
    if (coversMaster) return std::nullopt;
    return cut;
}

namespace {
// The rounded origin on one axis, never before the master's start nor so far that the side passes its
// end.
double resolvedOrigin(double sanitizedMin, double side, double masterMin, double masterMax) {
    double origin = std::round(sanitizedMin);
    if (origin <= masterMin) origin = masterMin;
    if (masterMax - side < origin) origin = masterMax - side;
    return origin;
}
}  // namespace

std::optional<Rect> ZoomSourceCrop::resolvedBuildRect(const std::optional<Rect>& crop,
                                                      const Rect& masterRect) {
    if (!crop) return std::nullopt;
    const auto sanitized = sanitizedRect(*crop, masterRect);
    if (!sanitized) return std::nullopt;
    const double width = std::max(std::floor(sanitized->width() / 2) * 2, 2.0);
    const double height = std::max(std::floor(sanitized->height() / 2) * 2, 2.0);
    const double x = resolvedOrigin(sanitized->minX(), width, masterRect.minX(), masterRect.maxX());
    const double y = resolvedOrigin(sanitized->minY(), height, masterRect.minY(), masterRect.maxY());
    return Rect(x, y, width, height);
}

}  // namespace doziv
