#pragma once
#include "Utilities/Geometry.h"

#include <string>
#include <string_view>

namespace doziv {

// The one table of camera bubble shapes: corner radius fraction, aspect ratio and preset sizes.
// Unknown identifiers behave as the circle.
struct CameraShapeDimensions {
    static constexpr double roundedRectAspectWidthOverHeight = 4.0 / 3.0;
    static constexpr double circleCornerRadiusFraction = 0.5;
    static constexpr double squircleCornerRadiusFraction = 0.25;
    // The radius of "roundRect"; "roundedRect" itself uses 0.25.
    static constexpr double roundedRectCornerRadiusFraction = 0.22;
    static constexpr double rectangleCornerRadiusFraction = 0;

    static std::string canonicalShapeIdentifier(std::string_view shape);
    static double cornerRadiusFraction(std::string_view shape);
    static bool preservesStoredCornerRadius(std::string_view shape);
    static double aspectWidthOverHeight(std::string_view shape);
    static bool isLandscape(std::string_view shape);
    // Width and height as fractions of the screen width.
    static Size normalizedSize(double sizePresetRatio, std::string_view shape);
    static Size pixelSize(double screenWidth, double sizePresetRatio, std::string_view shape);
};

}  // namespace doziv
