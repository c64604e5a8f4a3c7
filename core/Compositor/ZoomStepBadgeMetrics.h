#pragma once
#include "Utilities/Geometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace doziv {

enum class ZoomStepEntranceAnimation { none, pop, bounce, pulse, fade };

// Straight (not premultiplied) RGBA, each component 0…1, in sRGB.
struct ZoomStepBadgeColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
    friend bool operator==(const ZoomStepBadgeColor&, const ZoomStepBadgeColor&) = default;
};

// The numbers behind a step badge: how opaque and how large it is at an age, how big its bitmap is, and
// its colours. Pure functions; the drawing itself goes through the raster canvas.
class ZoomStepBadgeMetrics {
public:
    ZoomStepBadgeMetrics() = delete;

    static constexpr double fadeEntranceSeconds = 0.3;
    static constexpr double minimumDiameter = 8;
    static constexpr ZoomStepBadgeColor fallbackFill{0.486, 0.227, 0.929, 1};

    // "none", "pop", "bounce", "pulse", "fade"; anything else is none.
    static ZoomStepEntranceAnimation entrance(std::string_view raw);

    // Opacity at time t of a badge shown from start to end, with its fades and entrance.
    static double alphaAt(double t, double start, double end, double opacity, double fadeIn, double fadeOut,
                          ZoomStepEntranceAnimation entrance);
    // Scale about the badge's centre at an age; exactly 1 when within 0.001 of it.
    static double entranceScale(double age, ZoomStepEntranceAnimation entrance);

    // Badge diameter in output pixels: the style's size at 1080 lines, shrunk with a content card
    // narrower than the frame, never below 8.
    static double diameter(double styleSize, Size outputSize, std::optional<Rect> contentRect,
                           bool screenAnchored);

    // The body (w × d) and the padded bitmap around it. `labelWidth` counts only for rounded badges.
    struct Layout {
        double bodyWidth = 0, bodyHeight = 0;
        double border = 0;
        double padding = 0;
        int bitmapWidth = 0, bitmapHeight = 0;
    };
    static std::optional<Layout> layout(std::string_view shape, double diameter, double labelWidth,
                                        std::optional<double> borderWidth, std::optional<double> shadowRadius,
                                        std::optional<double> glowRadius);

    // "#RRGGBB" or "RRGGBBAA", white space around and one leading "#" allowed; anything else is none.
    static std::optional<ZoomStepBadgeColor> color(std::string_view hex);
};

}  // namespace doziv
