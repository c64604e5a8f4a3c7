#pragma once
#include "Raster/PixelView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

// A drawn badge: premultiplied BGRA pixels it owns.
struct ZoomStepBadgeBitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    PixelView view() { return PixelView(pixels.data(), width, height, width * 4); }
};

// Draws one step badge (its body, border and label) into a bitmap with room around it for the border,
// shadow and glow, through the raster canvas.
class ZoomStepBadgeRasterizer {
public:
    ZoomStepBadgeRasterizer() = delete;

    struct Appearance {
        std::string shape = "filledCircle";  // filledCircle, outlinedCircle, roundedBadge, glass
        std::string colorHex;
        std::string textColorHex;
        std::optional<double> borderWidth;
        std::optional<double> shadowRadius;
        std::optional<double> glowRadius;
        std::optional<std::string> fontFamily;
    };

    // None when the diameter or the style leave nothing to draw.
    static std::optional<ZoomStepBadgeBitmap> rasterize(const Appearance& appearance,
                                                        const std::string& label, double diameter);
};

}  // namespace doziv
