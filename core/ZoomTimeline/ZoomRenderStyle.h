#pragma once
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomBackdropBackground.h"

#include <optional>
#include <string>

namespace doziv {

// How the renderer draws the backdrop around the screen recording: whether there is one and whether it
// follows the zooms, what fills it, the card's size, corners and shadow, the backdrop picture's blur,
// downscale and dimming, and motion blur. Lengths are output pixels; the corner radius is given for a
// frame whose shorter side is 1080 pixels and scaled to the output when resolved.
struct ZoomRenderStyle {
    static constexpr double cornerReferenceDimension = 1080;
    static constexpr double cornerRadiusMinimum = 10;
    static constexpr double cornerRadiusMaximum = 40;

    // The style at one backdrop intensity and output size.
    struct ResolvedBackdropStyle {
        double intensity = 0;
        double paddingScale = 1;
        double blurRadius = 0;
        double backdropDownscale = 1;
        double backdropDimming = 0;
        double cornerRadius = 0;
        double shadowRadius = 0;
        double shadowOpacity = 0;
        double shadowOffsetY = 0;
        double shadowOffsetX = 0;
        std::optional<std::string> shadowColorHex;
        friend bool operator==(const ResolvedBackdropStyle&, const ResolvedBackdropStyle&) = default;
    };

    bool blurredBackdrop = false;
    bool constantCard = false;
    ZoomBackdropBackground background;
    double paddingScale = 0.9;
    std::optional<double> screenOnlyCanvasPaddingFraction;
    double blurRadius = 12;
    double backdropDownscale = 0.35;
    double backdropDimming = 0.15;
    double cornerRadius = 14;
    double shadowRadius = 24;
    double shadowOpacity = 0.35;
    double shadowOffsetY = 10;
    double shadowOffsetX = 0;
    std::optional<std::string> shadowColorHex;
    bool motionBlurEnabled = false;

    // The card look the product offers, and the recording drawn plainly.
    static const ZoomRenderStyle& blurredBackdropPreset();
    static const ZoomRenderStyle& plain();

    // Intensity is limited to 0…1 (anything not above 0 is 0): the card grows from the full frame at 0
    // to the style's size at 1, and blur, dimming, corners and shadow rise with it.
    ResolvedBackdropStyle resolved(double intensity, double outputWidth, double outputHeight) const;
    // At 1080 × 1080: radii as given, limited to 10…40.
    ResolvedBackdropStyle resolved(double intensity) const;
    // Radius r scaled by k = shorter side / 1080, kept within 10…40·k (10…40 below the reference size).
    static double scaledCornerRadius(double radius, double outputWidth, double outputHeight);

    // Whether the screen is drawn as a card even without a blurred backdrop: any card-look value
    // differs from the plain style's.
    bool carriesCardLook() const;
    // How far stage layouts widen or narrow their inset to match the backdrop padding: 1 at the
    // preset's padding, within 0.5…1.6.
    double stageInsetMultiplier() const;

    // Every key but the two optional ones is required; values are kept as read.
    Json toJson() const;
    static ZoomRenderStyle fromJson(const Json& value, std::string_view path = "renderStyle");
    friend bool operator==(const ZoomRenderStyle&, const ZoomRenderStyle&) = default;
};

}  // namespace doziv
