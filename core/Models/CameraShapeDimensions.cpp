#include "Models/CameraShapeDimensions.h"

namespace doziv {

std::string CameraShapeDimensions::canonicalShapeIdentifier(std::string_view shape) {
    if (shape == "rounded") return "roundedRect";
    return std::string(shape);
}

double CameraShapeDimensions::cornerRadiusFraction(std::string_view shape) {
    auto canonical = canonicalShapeIdentifier(shape);
    if (canonical == "squircle") return squircleCornerRadiusFraction;
    if (canonical == "rectangle") return rectangleCornerRadiusFraction;
    if (canonical == "roundRect") return roundedRectCornerRadiusFraction;
    if (canonical == "roundedRect") return 0.25;
    return circleCornerRadiusFraction;
}

bool CameraShapeDimensions::preservesStoredCornerRadius(std::string_view shape) {
    return canonicalShapeIdentifier(shape) == "roundedRect";
}

double CameraShapeDimensions::aspectWidthOverHeight(std::string_view shape) {
    return isLandscape(shape) ? roundedRectAspectWidthOverHeight : 1.0;
}

bool CameraShapeDimensions::isLandscape(std::string_view shape) {
    return canonicalShapeIdentifier(shape) == "roundRect";
}

Size CameraShapeDimensions::normalizedSize(double sizePresetRatio, std::string_view shape) {
    return Size{sizePresetRatio, sizePresetRatio / aspectWidthOverHeight(shape)};
}

Size CameraShapeDimensions::pixelSize(double screenWidth, double sizePresetRatio, std::string_view shape) {
    return Size{screenWidth * sizePresetRatio, sizePresetRatio / aspectWidthOverHeight(shape) * screenWidth};
}

}  // namespace doziv
