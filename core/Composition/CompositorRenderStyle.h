#pragma once
#include <optional>
#include <string>

namespace doziv {

// The backdrop behind the screen card.
struct CompositorBackdrop {
    enum class Kind { solid, gradient, wallpaper, image, contentBlur };
    Kind kind = Kind::contentBlur;
    std::string hex = "#000000";    // solid
    std::string topHex, bottomHex;  // gradient
    std::optional<double> angle;    // gradient, degrees
    std::string name;               // wallpaper id
    std::string path;               // image
    double blur = 0, dim = 0;       // image
};

// The least of the render style the frame compositor reads: the card look and its numbers at full
// strength (pixel sizes for a 1080-pixel output, scaled by the output's shorter side).
struct CompositorRenderStyle {
    bool blurredBackdrop = false;
    bool constantCard = false;
    CompositorBackdrop background;
    double paddingScale = 0.88;
    double blurRadius = 12;
    double backdropDownscale = 0.35;
    double backdropDimming = 0.15;
    double cornerRadius = 24;
    double shadowRadius = 32;
    double shadowOpacity = 0.42;
    double shadowOffsetY = 14;
    double shadowOffsetX = 0;
    std::optional<std::string> shadowColorHex;
    // The card's margin on a canvas without a camera, as a share of the canvas width (unified padding).
    std::optional<double> screenOnlyCanvasPaddingFraction;
    // The scale of stage insets when camera scenes are compiled.
    double stageInsetMultiplier = 1;

    // The card look the product offers as its preset.
    static CompositorRenderStyle blurredBackdropPreset();
};

}  // namespace doziv
