#pragma once
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// A decoration property the user can set by hand in the studio; recorded changes no longer touch it.
enum class ZoomCursorStyleProperty {
    highlight,
    kind,
    color,
    diameter,
    opacity,
    stroke,
    clicks,
    rightClickColor
};
std::string_view rawValue(ZoomCursorStyleProperty property);
std::optional<ZoomCursorStyleProperty> zoomCursorStylePropertyFromRawValue(std::string_view text);

using ZoomColor = std::vector<double>;  // sRGB red, green, blue and optional alpha, each 0...1

// How the overlay renderer draws the pointer, its highlight, clicks and keystrokes. Every field is
// optional and left out of the JSON when absent.
struct ZoomOverlayStyle {
    std::optional<std::string> highlightStyle;
    std::optional<double> highlightPulsePhaseOrigin;
    std::optional<ZoomColor> rightClickColor;
    std::optional<bool> capturedDecorationClicks;
    std::optional<std::vector<ZoomCursorStyleProperty>> cursorStyleOverrides;
    std::optional<bool> cursorShapesUnavailable;
    std::optional<bool> cursorShapesAvailable;
    std::optional<ZoomColor> highlightColor;
    std::optional<double> highlightOpacity;
    std::optional<double> highlightDiameter;
    std::optional<double> highlightStrokeWidth;
    std::optional<double> displayScale;
    std::optional<bool> clickEffectsEnabled;
    std::optional<double> cursorScale;
    std::optional<bool> pointerVisible;
    std::optional<ZoomColor> pointerFillColor;
    std::optional<ZoomColor> pointerStrokeColor;
    std::optional<bool> pointerShadow;
    std::optional<bool> pointerDimensional;
    std::optional<double> idleHideDelay;
    std::optional<double> cursorSmoothingWindow;
    std::optional<bool> pointerClickPinEnabled;
    std::optional<bool> pointerZoomGrowthEnabled;
    std::optional<std::string> highlightLook;
    std::optional<bool> contextualShapesEnabled;
    std::optional<std::string> keystrokePosition;
    std::optional<double> keystrokeFontScale;
    std::optional<bool> keystrokeDarkTheme;
    std::optional<std::string> pointerPackId;
    std::optional<bool> pointerPackAnimated;

    // Adds properties to the hand-set list, keeping it free of duplicates and sorted by raw value.
    // An empty list changes nothing; overrides are never removed here.
    void overrideCursorStyle(const std::vector<ZoomCursorStyleProperty>& properties);

    Json toJson() const;
    static ZoomOverlayStyle fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomOverlayStyle&, const ZoomOverlayStyle&) = default;
};

}  // namespace doziv
