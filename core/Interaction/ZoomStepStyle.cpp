#include "Interaction/ZoomStepStyle.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace doziv {

namespace {

constexpr std::array<std::string_view, 4> kShapes = {"filledCircle", "outlinedCircle", "roundedBadge",
                                                     "glass"};
constexpr std::array<std::string_view, 5> kAnimations = {"none", "pop", "bounce", "pulse", "fade"};

// A stored number brought into range: not finite gives the fallback (absent for optional ones).
double bounded(double value, double low, double high, double fallback) {
    if (!std::isfinite(value)) return fallback;
    return std::clamp(value, low, high);
}

std::optional<double> boundedOptional(std::optional<double> value, double high) {
    if (!value) return std::nullopt;
    if (!std::isfinite(*value)) return std::nullopt;
    return std::clamp(*value, 0.0, high);
}

ZoomStepStyle preset(std::string shape, std::string color, std::string text, double opacity,
                     std::optional<double> border, double shadow) {
    ZoomStepStyle style;
    style.shape = std::move(shape);
    style.colorHex = std::move(color);
    style.textColorHex = std::move(text);
    style.opacity = opacity;
    style.borderWidth = border;
    style.shadowRadius = shadow;
    return style;
}

}  // namespace

std::string_view rawValue(ZoomStepBadgeShape shape) {
    return kShapes[size_t(shape)];
}
std::string_view rawValue(ZoomStepEntranceAnimation animation) {
    return kAnimations[size_t(animation)];
}

std::optional<ZoomStepBadgeShape> zoomStepBadgeShapeFromRawValue(std::string_view text) {
    for (size_t i = 0; i < kShapes.size(); ++i)
        if (kShapes[i] == text) return ZoomStepBadgeShape(i);
    return std::nullopt;
}

std::optional<ZoomStepEntranceAnimation> zoomStepEntranceAnimationFromRawValue(std::string_view text) {
    for (size_t i = 0; i < kAnimations.size(); ++i)
        if (kAnimations[i] == text) return ZoomStepEntranceAnimation(i);
    return std::nullopt;
}

ZoomStepBadgeShape zoomStepBadgeShape(const std::optional<std::string>& value) {
    if (!value) return ZoomStepBadgeShape::filledCircle;
    return zoomStepBadgeShapeFromRawValue(*value).value_or(ZoomStepBadgeShape::filledCircle);
}

ZoomStepEntranceAnimation zoomStepEntranceAnimation(const std::optional<std::string>& value) {
    if (!value) return ZoomStepEntranceAnimation::none;
    return zoomStepEntranceAnimationFromRawValue(*value).value_or(ZoomStepEntranceAnimation::none);
}

const ZoomStepStyle& ZoomStepStyle::filledPreset() {
    static const ZoomStepStyle style = preset("filledCircle", "#7C3AED", "#FFFFFF", 1.0, std::nullopt, 6);
    return style;
}
const ZoomStepStyle& ZoomStepStyle::outlinedPreset() {
    static const ZoomStepStyle style = preset("outlinedCircle", "#7C3AED", "#7C3AED", 1.0, 3.0, 4);
    return style;
}
const ZoomStepStyle& ZoomStepStyle::roundedBadgePreset() {
    static const ZoomStepStyle style = preset("roundedBadge", "#7C3AED", "#FFFFFF", 1.0, std::nullopt, 6);
    return style;
}
const ZoomStepStyle& ZoomStepStyle::glassPreset() {
    static const ZoomStepStyle style = preset("glass", "#1E1E1E", "#FFFFFF", 0.85, std::nullopt, 8);
    return style;
}

Json ZoomStepStyle::toJson() const {
    Json object{{"shape", shape}, {"colorHex", colorHex}, {"textColorHex", textColorHex},
                {"size", size},   {"opacity", opacity},   {"animationIn", animationIn}};
    if (fontFamily) object["fontFamily"] = *fontFamily;
    if (fontWeight) object["fontWeight"] = *fontWeight;
    if (borderWidth) object["borderWidth"] = *borderWidth;
    if (shadowRadius) object["shadowRadius"] = *shadowRadius;
    if (glowRadius) object["glowRadius"] = *glowRadius;
    return object;
}

ZoomStepStyle ZoomStepStyle::fromJson(const Json& value) {
    json::requireObject(value, "style");
    ZoomStepStyle style;
    if (auto v = json::optionalString(value, "shape", "style")) style.shape = *v;
    if (auto v = json::optionalString(value, "colorHex", "style")) style.colorHex = *v;
    if (auto v = json::optionalString(value, "textColorHex", "style")) style.textColorHex = *v;
    if (auto v = json::optionalDouble(value, "size", "style")) style.size = bounded(*v, 1, maximumSize, 44);
    if (auto v = json::optionalDouble(value, "opacity", "style")) style.opacity = bounded(*v, 0, 1, 1);
    style.fontFamily = json::optionalString(value, "fontFamily", "style");
    style.fontWeight = json::optionalString(value, "fontWeight", "style");
    style.borderWidth =
        boundedOptional(json::optionalDouble(value, "borderWidth", "style"), maximumEffectRadius);
    style.shadowRadius =
        boundedOptional(json::optionalDouble(value, "shadowRadius", "style"), maximumEffectRadius);
    style.glowRadius =
        boundedOptional(json::optionalDouble(value, "glowRadius", "style"), maximumEffectRadius);
    if (auto v = json::optionalString(value, "animationIn", "style")) style.animationIn = *v;
    return style;
}

namespace ZoomAXRoleClassifier {
bool isTextContentRole(const std::optional<std::string>& role) {
    return role && (*role == "AXTextArea" || *role == "AXStaticText" || *role == "AXWebArea");
}
}  // namespace ZoomAXRoleClassifier

}  // namespace doziv
