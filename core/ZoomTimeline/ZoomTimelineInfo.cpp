#include "ZoomTimeline/ZoomTimelineInfo.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

#include <algorithm>

namespace doziv {

using Type = ZoomTimelineEvent::EventType;

std::optional<ZoomOverlayStyle> ZoomTimelineInfo::cursorStyle(double time) const {
    const ZoomTimelineEvent* chosen = nullptr;
    for (const auto& event : events) {
        if (!event.cursorStyle || !(event.t <= time)) continue;
        if (!chosen || event.t >= chosen->t) chosen = &event;
    }
    if (!chosen) return overlayStyle;
    return chosen->cursorStyle->applying(overlayStyle.value_or(ZoomOverlayStyle{}));
}

std::vector<ZoomTimelineEvent> ZoomTimelineInfo::cursorClickEvents() const {
    const bool dedicated = overlayStyle && overlayStyle->capturedDecorationClicks.value_or(false);
    return ZoomCursorDecorationStyle::clickEvents(events, dedicated);
}

bool ZoomTimelineInfo::needsPerFrameCursorComposition() const {
    if (overlayStyle && overlayStyle->highlightStyle) return true;
    return std::any_of(events.begin(), events.end(),
                       [](const auto& event) { return event.cursorVisible || event.cursorStyle; });
}

namespace {

int64_t standingCount(const std::vector<ZoomTimelineEvent>& events, Type mark, Type undo) {
    int64_t count = 0;
    for (const auto& event : events) {
        if (event.type == mark) ++count;
        if (event.type == undo && count > 0) --count;
    }
    return count;
}

}  // namespace

int64_t ZoomTimelineInfo::standingStepMarkCount() const {
    return standingCount(events, Type::stepMark, Type::stepMarkUndo);
}

int64_t ZoomTimelineInfo::standingAgentPinCount() const {
    return standingCount(events, Type::agentPin, Type::agentPinRemoved);
}

Json ZoomTimelineInfo::toJsonWithoutEvents(const std::string& eventsPlaceholder) const {
    Json object{{"epoch", epoch}, {"pauseExcluded", pauseExcluded}, {"events", eventsPlaceholder}};
    if (overlayStyle) object["overlayStyle"] = overlayStyle->toJson();
    zoomjson::putOptional(object, "cursorExcludedFromCapture", cursorExcludedFromCapture);
    return object;
}

Json ZoomTimelineInfo::toJson() const {
    Json object = toJsonWithoutEvents({});
    Json list = Json::array();
    for (const auto& event : events) list.push_back(event.toJson());
    object["events"] = std::move(list);
    return object;
}

void ZoomTimelineInfo::appendEventsJson(std::string& out) const {
    out += '[';
    bool first = true;
    for (const auto& event : events) {
        if (!first) out += ',';
        first = false;
        event.appendJson(out);
    }
    out += ']';
}

ZoomTimelineInfo ZoomTimelineInfo::fromJson(const Json& value, std::string_view path,
                                            std::vector<ZoomTimelineEvent>* streamedEvents) {
    json::requireObject(value, path);
    ZoomTimelineInfo info;
    info.epoch = json::requiredString(value, "epoch", path);
    info.pauseExcluded = json::requiredBool(value, "pauseExcluded", path);
    if (const Json* style = zoomjson::member(value, "overlayStyle")) {
        try {
            info.overlayStyle = ZoomOverlayStyle::fromJson(*style, zoomjson::joinPath(path, "overlayStyle"));
        } catch (const JsonError&) {
            info.overlayStyle.reset();  // read leniently: an unreadable style is no style
        }
    }
    info.cursorExcludedFromCapture = json::lenientBool(value, "cursorExcludedFromCapture");
    const Json* events = zoomjson::member(value, "events");
    const std::string eventsPath = zoomjson::joinPath(path, "events");
    if (!events) zoomjson::fail(eventsPath, "missing");
    if (!events->is_array()) zoomjson::fail(eventsPath, "expected an array");
    if (streamedEvents && events->empty()) {
        info.events = std::move(*streamedEvents);
        return info;
    }
    info.events.reserve(events->size());
    for (const auto& element : *events) {
        // An event this build cannot read is stepped over; the rest of the log stays usable.
        try {
            info.events.push_back(ZoomTimelineEvent::fromJson(element, eventsPath));
        } catch (const JsonError&) {
        }
    }
    return info;
}

}  // namespace doziv
