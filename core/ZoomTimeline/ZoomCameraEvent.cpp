#include "ZoomTimeline/ZoomCameraEvent.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

#include <array>
#include <cmath>

namespace doziv {

namespace {
constexpr std::array<std::string_view, 3> kReasons{"user", "outsideCapture", "unavailableGeometry"};
}

std::string_view rawValue(ZoomCameraHiddenReason reason) {
    return kReasons[static_cast<size_t>(reason)];
}

std::optional<ZoomCameraHiddenReason> zoomCameraHiddenReasonFromRawValue(std::string_view text) {
    for (size_t i = 0; i < kReasons.size(); ++i)
        if (kReasons[i] == text) return static_cast<ZoomCameraHiddenReason>(i);
    return std::nullopt;
}

ZoomCameraEvent ZoomCameraEvent::geometry(double t, const Rect& rect, std::optional<bool> sceneTransition) {
    ZoomCameraEvent event;
    event.t = t;
    event.x = rect.origin.x;
    event.y = rect.origin.y;
    event.w = std::fabs(rect.size.width);
    event.h = std::fabs(rect.size.height);
    event.sceneTransition = sceneTransition;
    return event;
}

ZoomCameraEvent ZoomCameraEvent::hidden(double t, std::optional<bool> sceneTransition,
                                        std::optional<ZoomCameraHiddenReason> reason) {
    ZoomCameraEvent event;
    event.t = t;
    event.visible = false;
    event.hiddenReason = reason;
    event.sceneTransition = sceneTransition;
    return event;
}

ZoomCameraEvent ZoomCameraEvent::mirror(double t, bool mirrored) {
    ZoomCameraEvent event;
    event.t = t;
    event.mirrored = mirrored;
    return event;
}

std::optional<Rect> ZoomCameraEvent::rect() const {
    if (!isGeometry()) return std::nullopt;
    return Rect{*x, *y, *w, *h};
}

Json ZoomCameraEvent::toJson() const {
    Json object{{"t", t}};
    zoomjson::putOptional(object, "x", x);
    zoomjson::putOptional(object, "y", y);
    zoomjson::putOptional(object, "w", w);
    zoomjson::putOptional(object, "h", h);
    zoomjson::putOptional(object, "visible", visible);
    if (hiddenReason) object["hiddenReason"] = rawValue(*hiddenReason);
    zoomjson::putOptional(object, "mirrored", mirrored);
    zoomjson::putOptional(object, "sceneTransition", sceneTransition);
    return object;
}

ZoomCameraEvent ZoomCameraEvent::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomCameraEvent event;
    event.t = json::requiredDouble(value, "t", path);
    event.x = json::optionalDouble(value, "x", path);
    event.y = json::optionalDouble(value, "y", path);
    event.w = json::optionalDouble(value, "w", path);
    event.h = json::optionalDouble(value, "h", path);
    event.visible = json::optionalBool(value, "visible", path);
    if (auto reason = json::optionalString(value, "hiddenReason", path)) {
        event.hiddenReason = zoomCameraHiddenReasonFromRawValue(*reason);
        if (!event.hiddenReason)
            zoomjson::fail(zoomjson::joinPath(path, "hiddenReason"), "unknown hidden reason");
    }
    event.mirrored = json::optionalBool(value, "mirrored", path);
    event.sceneTransition = json::optionalBool(value, "sceneTransition", path);
    return event;
}

}  // namespace doziv
