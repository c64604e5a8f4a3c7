#pragma once
#include "Utilities/Geometry.h"
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// A rectangle as fractions of an image (origin top-left, y down); stored as given.
struct GuideNormalizedRect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    static GuideNormalizedRect fromRect(const Rect& rect);  // width and height never negative
    Rect cgRect() const { return {x, y, w, h}; }
    // Sizes raised to minSpan and held to 1, then origins kept inside the unit square.
    GuideNormalizedRect clamped(double minSpan) const;
    bool isFullFrame() const { return x <= 0.001 && y <= 0.001 && w >= 0.999 && h >= 0.999; }

    Json toJson() const;
    static GuideNormalizedRect fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const GuideNormalizedRect&, const GuideNormalizedRect&) = default;
};

// One mark drawn on a step's screenshot, in fractions of the uncropped image.
struct GuideScreenshotAnnotation {
    std::string id;
    std::string kind;  // "highlight", "blur", "clickBadge"; others are kept and draw nothing
    GuideNormalizedRect rect;
    std::optional<std::string> colorToken;

    Json toJson() const;
    static GuideScreenshotAnnotation fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const GuideScreenshotAnnotation&, const GuideScreenshotAnnotation&) = default;
};

}  // namespace doziv
