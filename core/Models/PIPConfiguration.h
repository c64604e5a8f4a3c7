#pragma once
#include "Utilities/Geometry.h"
#include "Utilities/Json.h"

#include <string>

namespace doziv {

// The camera bubble in canvas-independent units. Position is the lower-left corner, normalized to the
// canvas with y growing upward; both size components are fractions of the canvas *width* (size
// coordinate version 2), so equal numbers give a square bubble on any canvas.
struct PIPConfiguration {
    struct ColorComponents {
        double r = 0, g = 0, b = 0, a = 0;
        static ColorComponents white() { return {1, 1, 1, 0.3}; }
        static ColorComponents black() { return {0, 0, 0, 0.3}; }
        friend bool operator==(const ColorComponents&, const ColorComponents&) = default;
    };

    static constexpr double minNormalizedSize = 0.05;
    static constexpr double maxNormalizedSize = 0.5;
    static constexpr double defaultMargin = 0.05;

    Point normalizedPosition;
    Size normalizedSize;
    int sizeCoordinateVersion = 2;
    double cornerRadiusFraction = 0.5;
    double borderWidth = 0;
    ColorComponents borderColor;
    bool shadowEnabled = false;
    double shadowRadius = 0;
    double shadowOpacity = 0;

    PIPConfiguration() = default;
    PIPConfiguration(Point normalizedPosition, Size normalizedSize, double cornerRadiusFraction,
                     double borderWidth, ColorComponents borderColor, bool shadowEnabled, double shadowRadius,
                     double shadowOpacity);

    static PIPConfiguration bottomLeft(double size);
    static PIPConfiguration bottomRight(double size);
    static PIPConfiguration topLeft(double size);
    static PIPConfiguration topRight(double size);
    static PIPConfiguration centerLarge(double size);

    Json toJson() const;
    // Throws JsonError for a missing required key. Sizes stored before version 2 are migrated.
    static PIPConfiguration fromJson(const Json& json);

    Size pixelSize(Size canvasSize) const;
    // Upper-left corner of an item of `itemHeight` pixels, y growing downward from the top edge.
    Point pixelPosition(Size canvasSize, double itemHeight, Size screenSize) const;
    Point pixelPosition(Size canvasSize, double itemHeight) const {
        return pixelPosition(canvasSize, itemHeight, canvasSize);
    }
    // Lower-left corner, y growing upward; no clamping.
    Point pixelPosition(Size canvasSize) const;
    static Size normalizedSizeFrom(Size pixelSize, Size canvasSize);
    static Point normalizedPositionFrom(Point pixelPoint, Size canvasSize);
    double normalizedHeightFraction(Size canvasSize) const;

    void constrainSizeAndStyle();
    void constrainToBounds();
    void constrainToBounds(Size canvasSize);
    bool isValid() const;
    bool isValid(Size canvasSize) const;

    std::string description() const;

    friend bool operator==(const PIPConfiguration&, const PIPConfiguration&) = default;
};

}  // namespace doziv

template <>
struct std::hash<doziv::PIPConfiguration> {
    size_t operator()(const doziv::PIPConfiguration& value) const noexcept;
};
