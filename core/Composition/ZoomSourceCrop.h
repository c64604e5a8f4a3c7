#pragma once
#include "Utilities/Geometry.h"

#include <optional>
#include <string_view>

namespace doziv {

class UserDefaults;

// The crop of the original export canvas: a region of the master the user drew so that only it is
// exported. Turns the stored rectangle into a safe one and into the exact rectangle a build uses.
struct ZoomSourceCrop {
    static constexpr std::string_view flagKey = "enableOriginalCanvasCrop";
    static constexpr double minimumFractionOfMaster = 0.05;
    static constexpr double minimumPixels = 64;

    // On unless the setting is stored as Boolean false.
    static bool isEnabled(const UserDefaults& defaults);
    static Size minimumSize(const Rect& masterRect);
    // The stored crop cut to the master, or none when it is unusable, too small or covers the whole
    // master to within a pixel on every edge. Not rounded.
    static std::optional<Rect> sanitizedRect(const Rect& crop, const Rect& masterRect);
    // Even whole-pixel sizes (at least 2) at a whole-pixel origin, kept inside the master.
    static std::optional<Rect> resolvedBuildRect(const std::optional<Rect>& crop, const Rect& masterRect);
};

}  // namespace doziv
