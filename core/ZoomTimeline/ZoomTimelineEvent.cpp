#include "ZoomTimeline/ZoomTimelineEvent.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace doziv {

namespace {

constexpr std::array<std::string_view, 8> kShapes{"arrow",        "iBeam",      "pointingHand",
                                                  "openHand",     "closedHand", "resizeLeftRight",
                                                  "resizeUpDown", "crosshair"};

constexpr std::array<std::string_view, 25> kTypes{
    "click",        "keystroke",      "holdStart",    "holdEnd",         "pauseStart",
    "pauseEnd",     "pathSample",     "cursorSample", "cursorClick",     "cursorRightClick",
    "cursorStyle",  "retakeMark",     "rewindCut",    "rightClick",      "scroll",
    "dragEnd",      "focusRegion",    "menuRegion",   "appSwitch",       "stepMark",
    "stepMarkUndo", "autoPathSample", "agentPin",     "agentPinRemoved", "annotationMark"};

double readNumber(const Json& value, std::string_view key) {
    if (!value.is_number()) zoomjson::fail(key, "expected a number");
    const double number = value.get<double>();
    if (!std::isfinite(number)) zoomjson::fail(key, "expected a finite number");
    return number;
}

bool readBoolean(const Json& value, std::string_view key) {
    if (!value.is_boolean()) zoomjson::fail(key, "expected a boolean");
    return value.get<bool>();
}

const std::string& readText(const Json& value, std::string_view key) {
    if (!value.is_string()) zoomjson::fail(key, "expected a string");
    return value.get_ref<const std::string&>();
}

// Shortest text that reads back as the same double, as the JSON writer prints it.
void appendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) throw JsonError("event: not a finite number");
    Json number = value;
    out += number.dump();
}

void appendString(std::string& out, const std::string& text) {
    out += Json(text).dump(-1, ' ', false, Json::error_handler_t::strict);
}

}  // namespace

std::string_view rawValue(ZoomCursorShape shape) {
    return kShapes[static_cast<size_t>(shape)];
}

std::optional<ZoomCursorShape> zoomCursorShapeFromRawValue(std::string_view text) {
    for (size_t i = 0; i < kShapes.size(); ++i)
        if (kShapes[i] == text) return static_cast<ZoomCursorShape>(i);
    return std::nullopt;
}

std::string_view ZoomTimelineEvent::rawValue(EventType type) {
    return kTypes[static_cast<size_t>(type)];
}

std::optional<ZoomTimelineEvent::EventType> ZoomTimelineEvent::typeFromRawValue(std::string_view text) {
    for (size_t i = 0; i < kTypes.size(); ++i)
        if (kTypes[i] == text) return static_cast<EventType>(i);
    return std::nullopt;
}

ZoomTimelineEvent ZoomTimelineEvent::make(double t, EventType type, std::optional<double> x,
                                          std::optional<double> y) {
    ZoomTimelineEvent event;
    event.t = t;
    event.type = type;
    event.x = x;
    event.y = y;
    return event;
}

bool ZoomTimelineEvent::isRightCursorClick() const {
    return type == EventType::rightClick || type == EventType::cursorRightClick;
}

Json ZoomTimelineEvent::toJson() const {
    using zoomjson::putOptional;
    Json object{{"t", t}, {"type", rawValue(type)}};
    putOptional(object, "x", x);
    putOptional(object, "y", y);
    putOptional(object, "label", label);
    putOptional(object, "start", start);
    if (shape) object["shape"] = doziv::rawValue(*shape);
    putOptional(object, "w", w);
    putOptional(object, "h", h);
    if (context) object["context"] = context->toJson();
    if (focusObservation) object["focusObservation"] = focusObservation->toJson();
    if (appSwitchActivationRect) object["appSwitchActivationRect"] = appSwitchActivationRect->toJson();
    putOptional(object, "cursorVisible", cursorVisible);
    if (cursorStyle) object["cursorStyle"] = cursorStyle->toJson();
    putOptional(object, "cursorAnimationTime", cursorAnimationTime);
    putOptional(object, "guideStepExcluded", guideStepExcluded);
    putOptional(object, "sourceInteractionTime", sourceInteractionTime);
    putOptional(object, "secure", secure);
    return object;
}

void ZoomTimelineEvent::appendJson(std::string& out) const {
    // Members in byte order of their keys, as the sorted-key writer of the whole document puts them.
    char separator = '{';
    auto key = [&](std::string_view name) {
        out += separator;
        separator = ',';
        out += '"';
        out += name;
        out += "\":";
    };
    auto number = [&](std::string_view name, const std::optional<double>& value) {
        if (!value) return;
        key(name);
        appendNumber(out, *value);
    };
    auto boolean = [&](std::string_view name, const std::optional<bool>& value) {
        if (!value) return;
        key(name);
        out += *value ? "true" : "false";
    };
    auto nested = [&](std::string_view name, const Json& value) {
        key(name);
        out += json::dump(value);
    };
    if (appSwitchActivationRect) nested("appSwitchActivationRect", appSwitchActivationRect->toJson());
    if (context) nested("context", context->toJson());
    number("cursorAnimationTime", cursorAnimationTime);
    if (cursorStyle) nested("cursorStyle", cursorStyle->toJson());
    boolean("cursorVisible", cursorVisible);
    if (focusObservation) nested("focusObservation", focusObservation->toJson());
    boolean("guideStepExcluded", guideStepExcluded);
    number("h", h);
    if (label) {
        key("label");
        appendString(out, *label);
    }
    boolean("secure", secure);
    if (shape) {
        key("shape");
        out += '"';
        out += doziv::rawValue(*shape);
        out += '"';
    }
    number("sourceInteractionTime", sourceInteractionTime);
    number("start", start);
    number("t", t);
    key("type");
    out += '"';
    out += rawValue(type);
    out += '"';
    number("w", w);
    number("x", x);
    number("y", y);
    out += '}';
}

ZoomTimelineEvent ZoomTimelineEvent::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomTimelineEvent event;
    bool hasT = false;
    bool hasType = false;
    // One pass over the members: the log is the bulk of a sidecar.
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string& name = it.key();
        const Json& member = *it;
        if (member.is_null()) continue;
        if (name == "t") {
            event.t = readNumber(member, name);
            hasT = true;
        } else if (name == "type") {
            auto type = typeFromRawValue(readText(member, name));
            if (!type) zoomjson::fail(name, "unknown event type");
            event.type = *type;
            hasType = true;
        } else if (name == "x") {
            event.x = readNumber(member, name);
        } else if (name == "y") {
            event.y = readNumber(member, name);
        } else if (name == "w") {
            event.w = readNumber(member, name);
        } else if (name == "h") {
            event.h = readNumber(member, name);
        } else if (name == "label") {
            event.label = readText(member, name);
        } else if (name == "start") {
            event.start = readNumber(member, name);
        } else if (name == "shape") {
            event.shape = zoomCursorShapeFromRawValue(readText(member, name));
            if (!event.shape) zoomjson::fail(name, "unknown cursor shape");
        } else if (name == "cursorVisible") {
            event.cursorVisible = readBoolean(member, name);
        } else if (name == "cursorAnimationTime") {
            event.cursorAnimationTime = readNumber(member, name);
        } else if (name == "cursorStyle") {
            event.cursorStyle = ZoomCursorDecorationStyle::fromJson(member, name);
        } else if (name == "context") {
            event.context = ZoomStepCaptureContext::fromJson(member, name);
        } else if (name == "guideStepExcluded") {
            event.guideStepExcluded = readBoolean(member, name);
        } else if (name == "sourceInteractionTime") {
            event.sourceInteractionTime = readNumber(member, name);
        } else if (name == "appSwitchActivationRect") {
            event.appSwitchActivationRect = ZoomPixelRect::fromJson(member, name);
        } else if (name == "focusObservation") {
            event.focusObservation = ZoomFocusObservation::fromJson(member, name);
        } else if (name == "secure") {
            event.secure = readBoolean(member, name);
        }
    }
    if (!hasT) zoomjson::fail(zoomjson::joinPath(path, "t"), "missing");
    if (!hasType) zoomjson::fail(zoomjson::joinPath(path, "type"), "missing");
    return event;
}

}  // namespace doziv
