#include "ZoomTimeline/ZoomCursorDecorationStyle.h"

#include "ZoomTimeline/ZoomJsonSupport.h"
#include "ZoomTimeline/ZoomTimelineEvent.h"

#include <algorithm>

namespace doziv {

ZoomOverlayStyle ZoomCursorDecorationStyle::applying(const ZoomOverlayStyle& style) const {
    const auto overrides = style.cursorStyleOverrides.value_or(std::vector<ZoomCursorStyleProperty>{});
    auto free = [&](ZoomCursorStyleProperty property) {
        return std::find(overrides.begin(), overrides.end(), property) == overrides.end();
    };
    ZoomOverlayStyle result = style;
    if (free(ZoomCursorStyleProperty::highlight)) result.highlightLook = highlight ? "presentation" : "off";
    if (free(ZoomCursorStyleProperty::kind)) {
        result.highlightStyle = kind;
        if (pulsePhase)
            result.highlightPulsePhaseOrigin = *pulsePhase - 3.0 * sourceTime.value_or(0.0);
        else
            result.highlightPulsePhaseOrigin.reset();
    }
    if (free(ZoomCursorStyleProperty::color)) result.highlightColor = color;
    if (free(ZoomCursorStyleProperty::diameter)) result.highlightDiameter = diameter;
    if (free(ZoomCursorStyleProperty::opacity)) result.highlightOpacity = opacity;
    if (free(ZoomCursorStyleProperty::stroke)) result.highlightStrokeWidth = stroke;
    if (free(ZoomCursorStyleProperty::clicks)) result.clickEffectsEnabled = clicks;
    if (free(ZoomCursorStyleProperty::rightClickColor)) result.rightClickColor = rightClickColor;
    return result;
}

std::vector<ZoomTimelineEvent> ZoomCursorDecorationStyle::clickEvents(
    const std::vector<ZoomTimelineEvent>& events, bool dedicated) {
    using Type = ZoomTimelineEvent::EventType;
    const bool useDedicated =
        dedicated || std::any_of(events.begin(), events.end(), [](const auto& event) {
            return event.type == Type::cursorClick || event.type == Type::cursorRightClick;
        });
    std::vector<ZoomTimelineEvent> result;
    for (const auto& event : events) {
        const bool keep =
            event.isSyntheticPointerClick ||
            (useDedicated ? (event.type == Type::cursorClick || event.type == Type::cursorRightClick)
                          : (event.type == Type::click || event.type == Type::rightClick));
        if (keep) result.push_back(event);
    }
    return result;
}

Json ZoomCursorDecorationStyle::toJson() const {
    Json object{{"highlight", highlight}, {"kind", kind},
                {"color", color},         {"diameter", diameter},
                {"opacity", opacity},     {"stroke", stroke},
                {"clicks", clicks},       {"rightClickColor", rightClickColor}};
    zoomjson::putOptional(object, "pulsePhase", pulsePhase);
    zoomjson::putOptional(object, "sourceTime", sourceTime);
    return object;
}

ZoomCursorDecorationStyle ZoomCursorDecorationStyle::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomCursorDecorationStyle style;
    style.highlight = json::requiredBool(value, "highlight", path);
    style.kind = json::requiredString(value, "kind", path);
    style.color =
        zoomjson::decodeColor(zoomjson::required(value, "color", path), zoomjson::joinPath(path, "color"));
    style.diameter = json::requiredDouble(value, "diameter", path);
    style.opacity = json::requiredDouble(value, "opacity", path);
    style.stroke = json::requiredDouble(value, "stroke", path);
    style.clicks = json::requiredBool(value, "clicks", path);
    style.rightClickColor = zoomjson::decodeColor(zoomjson::required(value, "rightClickColor", path),
                                                  zoomjson::joinPath(path, "rightClickColor"));
    style.pulsePhase = json::optionalDouble(value, "pulsePhase", path);
    style.sourceTime = json::optionalDouble(value, "sourceTime", path);
    return style;
}

}  // namespace doziv
