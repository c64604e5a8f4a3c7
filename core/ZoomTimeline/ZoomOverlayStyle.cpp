#include "ZoomTimeline/ZoomOverlayStyle.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

#include <algorithm>

namespace doziv {

std::string_view rawValue(ZoomCursorStyleProperty property) {
    switch (property) {
        case ZoomCursorStyleProperty::highlight:
            return "highlight";
        case ZoomCursorStyleProperty::kind:
            return "kind";
        case ZoomCursorStyleProperty::color:
            return "color";
        case ZoomCursorStyleProperty::diameter:
            return "diameter";
        case ZoomCursorStyleProperty::opacity:
            return "opacity";
        case ZoomCursorStyleProperty::stroke:
            return "stroke";
        case ZoomCursorStyleProperty::clicks:
            return "clicks";
        case ZoomCursorStyleProperty::rightClickColor:
            return "rightClickColor";
    }
    return "highlight";
}

std::optional<ZoomCursorStyleProperty> zoomCursorStylePropertyFromRawValue(std::string_view text) {
    for (auto property : {ZoomCursorStyleProperty::highlight, ZoomCursorStyleProperty::kind,
                          ZoomCursorStyleProperty::color, ZoomCursorStyleProperty::diameter,
                          ZoomCursorStyleProperty::opacity, ZoomCursorStyleProperty::stroke,
                          ZoomCursorStyleProperty::clicks, ZoomCursorStyleProperty::rightClickColor})
        if (rawValue(property) == text) return property;
    return std::nullopt;
}

void ZoomOverlayStyle::overrideCursorStyle(const std::vector<ZoomCursorStyleProperty>& properties) {
    if (properties.empty()) return;
    std::vector<ZoomCursorStyleProperty> merged =
        cursorStyleOverrides.value_or(std::vector<ZoomCursorStyleProperty>{});
    merged.insert(merged.end(), properties.begin(), properties.end());
    std::sort(merged.begin(), merged.end(), [](auto a, auto b) { return rawValue(a) < rawValue(b); });
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    cursorStyleOverrides = std::move(merged);
}

Json ZoomOverlayStyle::toJson() const {
    using zoomjson::putOptional;
    Json object = Json::object();
    putOptional(object, "highlightStyle", highlightStyle);
    putOptional(object, "highlightPulsePhaseOrigin", highlightPulsePhaseOrigin);
    putOptional(object, "rightClickColor", rightClickColor);
    putOptional(object, "capturedDecorationClicks", capturedDecorationClicks);
    if (cursorStyleOverrides) {
        Json list = Json::array();
        for (auto property : *cursorStyleOverrides) list.push_back(rawValue(property));
        object["cursorStyleOverrides"] = std::move(list);
    }
    putOptional(object, "cursorShapesUnavailable", cursorShapesUnavailable);
    putOptional(object, "cursorShapesAvailable", cursorShapesAvailable);
    putOptional(object, "highlightColor", highlightColor);
    putOptional(object, "highlightOpacity", highlightOpacity);
    putOptional(object, "highlightDiameter", highlightDiameter);
    putOptional(object, "highlightStrokeWidth", highlightStrokeWidth);
    putOptional(object, "displayScale", displayScale);
    putOptional(object, "clickEffectsEnabled", clickEffectsEnabled);
    putOptional(object, "cursorScale", cursorScale);
    putOptional(object, "pointerVisible", pointerVisible);
    putOptional(object, "pointerFillColor", pointerFillColor);
    putOptional(object, "pointerStrokeColor", pointerStrokeColor);
    putOptional(object, "pointerShadow", pointerShadow);
    putOptional(object, "pointerDimensional", pointerDimensional);
    putOptional(object, "idleHideDelay", idleHideDelay);
    putOptional(object, "cursorSmoothingWindow", cursorSmoothingWindow);
    putOptional(object, "pointerClickPinEnabled", pointerClickPinEnabled);
    putOptional(object, "pointerZoomGrowthEnabled", pointerZoomGrowthEnabled);
    putOptional(object, "highlightLook", highlightLook);
    putOptional(object, "contextualShapesEnabled", contextualShapesEnabled);
    putOptional(object, "keystrokePosition", keystrokePosition);
    putOptional(object, "keystrokeFontScale", keystrokeFontScale);
    putOptional(object, "keystrokeDarkTheme", keystrokeDarkTheme);
    putOptional(object, "pointerPackId", pointerPackId);
    putOptional(object, "pointerPackAnimated", pointerPackAnimated);
    return object;
}

ZoomOverlayStyle ZoomOverlayStyle::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomOverlayStyle style;
    style.highlightStyle = json::optionalString(value, "highlightStyle", path);
    style.highlightPulsePhaseOrigin = json::optionalDouble(value, "highlightPulsePhaseOrigin", path);
    style.rightClickColor = zoomjson::optionalColor(value, "rightClickColor", path);
    style.capturedDecorationClicks = json::optionalBool(value, "capturedDecorationClicks", path);
    if (auto names = zoomjson::optionalStringList(value, "cursorStyleOverrides", path)) {
        std::vector<ZoomCursorStyleProperty> properties;
        for (const auto& name : *names) {
            auto property = zoomCursorStylePropertyFromRawValue(name);
            if (!property)
                zoomjson::fail(zoomjson::joinPath(path, "cursorStyleOverrides"), "unknown property");
            properties.push_back(*property);
        }
        style.cursorStyleOverrides = std::move(properties);
    }
    style.cursorShapesUnavailable = json::optionalBool(value, "cursorShapesUnavailable", path);
    style.cursorShapesAvailable = json::optionalBool(value, "cursorShapesAvailable", path);
    style.highlightColor = zoomjson::optionalColor(value, "highlightColor", path);
    style.highlightOpacity = json::optionalDouble(value, "highlightOpacity", path);
    style.highlightDiameter = json::optionalDouble(value, "highlightDiameter", path);
    style.highlightStrokeWidth = json::optionalDouble(value, "highlightStrokeWidth", path);
    style.displayScale = json::optionalDouble(value, "displayScale", path);
    style.clickEffectsEnabled = json::optionalBool(value, "clickEffectsEnabled", path);
    style.cursorScale = json::optionalDouble(value, "cursorScale", path);
    style.pointerVisible = json::optionalBool(value, "pointerVisible", path);
    style.pointerFillColor = zoomjson::optionalColor(value, "pointerFillColor", path);
    style.pointerStrokeColor = zoomjson::optionalColor(value, "pointerStrokeColor", path);
    style.pointerShadow = json::optionalBool(value, "pointerShadow", path);
    style.pointerDimensional = json::optionalBool(value, "pointerDimensional", path);
    style.idleHideDelay = json::optionalDouble(value, "idleHideDelay", path);
    style.cursorSmoothingWindow = json::optionalDouble(value, "cursorSmoothingWindow", path);
    style.pointerClickPinEnabled = json::optionalBool(value, "pointerClickPinEnabled", path);
    style.pointerZoomGrowthEnabled = json::optionalBool(value, "pointerZoomGrowthEnabled", path);
    style.highlightLook = json::optionalString(value, "highlightLook", path);
    style.contextualShapesEnabled = json::optionalBool(value, "contextualShapesEnabled", path);
    style.keystrokePosition = json::optionalString(value, "keystrokePosition", path);
    style.keystrokeFontScale = json::optionalDouble(value, "keystrokeFontScale", path);
    style.keystrokeDarkTheme = json::optionalBool(value, "keystrokeDarkTheme", path);
    style.pointerPackId = json::optionalString(value, "pointerPackId", path);
    style.pointerPackAnimated = json::optionalBool(value, "pointerPackAnimated", path);
    return style;
}

}  // namespace doziv
