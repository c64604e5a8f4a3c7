#include "ZoomTimeline/ZoomSegment.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

#include <algorithm>
#include <array>

namespace doziv {

using zoomjson::joinPath;

std::string_view rawValue(ZoomTrackingMode mode) {
    return mode == ZoomTrackingMode::follow ? "follow" : "static";
}

std::optional<ZoomTrackingMode> zoomTrackingModeFromRawValue(std::string_view text) {
    if (text == "static") return ZoomTrackingMode::staticCenter;
    if (text == "follow") return ZoomTrackingMode::follow;
    return std::nullopt;
}

Json ZoomPathKeyframe::toJson() const {
    return Json{{"t", t}, {"x", x}, {"y", y}};
}

ZoomPathKeyframe ZoomPathKeyframe::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    return {json::requiredDouble(value, "t", path), json::requiredDouble(value, "x", path),
            json::requiredDouble(value, "y", path)};
}

std::string_view ZoomSegment::rawValue(Source source) {
    return source == Source::user ? "user" : "auto";
}

std::optional<ZoomSegment::Source> ZoomSegment::sourceFromRawValue(std::string_view text) {
    if (text == "auto") return Source::automatic;
    if (text == "user") return Source::user;
    return std::nullopt;
}

ZoomTrackingMode ZoomSegment::resolvedTrackingMode() const {
    return trackingMode.value_or(ZoomTrackingMode::staticCenter);
}

bool ZoomSegment::isFollowPath() const {
    return resolvedTrackingMode() == ZoomTrackingMode::follow && centerKeyframes &&
           centerKeyframes->size() > 1;
}

bool ZoomSegment::isCursorPathFollow() const {
    return isFollowPath() && (pathOrigin == "cursorPath" || pathOrigin == "cursorPathWithPanPrefix");
}

bool ZoomSegment::hasSynthesizedPanPrefix() const {
    return pathOrigin == "cursorPathWithPanPrefix";
}

bool ZoomSegment::isSynthesizedPan() const {
    return pathOrigin == "synthesizedPan";
}

bool ZoomSegment::isFittedToTarget() const {
    return framingTarget.has_value();
}

bool ZoomSegment::isEnabled() const {
    return enabled.value_or(true);
}

ZoomSegment ZoomSegment::applyingAutomaticZoomBypass(bool bypassed) const {
    ZoomSegment copy = *this;
    if (source == Source::automatic && bypassed) {
        copy.enabledBeforeMasterBypass = enabledBeforeMasterBypass.value_or(isEnabled());
        copy.enabled = false;
    } else if (enabledBeforeMasterBypass) {
        copy.enabled = *enabledBeforeMasterBypass ? std::nullopt : std::optional<bool>(false);
        copy.enabledBeforeMasterBypass.reset();
    }
    return copy;
}

namespace {

constexpr std::array kTypedKeys{"id",
                                "start",
                                "end",
                                "center",
                                "scale",
                                "source",
                                "trackingMode",
                                "centerKeyframes",
                                "pathOrigin",
                                "framingTarget",
                                "pointerGuidance",
                                "enabled",
                                "enabledBeforeMasterBypass"};

}  // namespace

Json ZoomSegment::toJson() const {
    Json object = otherFields.is_object() ? otherFields : Json::object();
    object["id"] = id;
    object["start"] = start;
    object["end"] = end;
    object["center"] = Json{{"x", center.x}, {"y", center.y}};
    object["scale"] = scale;
    object["source"] = rawValue(source);
    if (trackingMode) object["trackingMode"] = doziv::rawValue(*trackingMode);
    if (centerKeyframes) {
        Json list = Json::array();
        for (const auto& keyframe : *centerKeyframes) list.push_back(keyframe.toJson());
        object["centerKeyframes"] = std::move(list);
    }
    zoomjson::putOptional(object, "pathOrigin", pathOrigin);
    zoomjson::putOptional(object, "framingTarget", framingTarget);
    zoomjson::putOptional(object, "pointerGuidance", pointerGuidance);
    zoomjson::putOptional(object, "enabled", enabled);
    zoomjson::putOptional(object, "enabledBeforeMasterBypass", enabledBeforeMasterBypass);
    return object;
}

ZoomSegment ZoomSegment::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomSegment segment;
    segment.id = json::requiredString(value, "id", path);
    segment.start = json::requiredDouble(value, "start", path);
    segment.end = json::requiredDouble(value, "end", path);
    const std::string centerPath = joinPath(path, "center");
    const Json& center = json::requireObject(zoomjson::required(value, "center", path), centerPath);
    segment.center = {json::requiredDouble(center, "x", centerPath),
                      json::requiredDouble(center, "y", centerPath)};
    segment.scale = json::requiredDouble(value, "scale", path);
    auto source = sourceFromRawValue(json::requiredString(value, "source", path));
    if (!source) zoomjson::fail(joinPath(path, "source"), "unknown segment source");
    segment.source = *source;
    if (auto mode = json::optionalString(value, "trackingMode", path)) {
        segment.trackingMode = zoomTrackingModeFromRawValue(*mode);
        if (!segment.trackingMode) zoomjson::fail(joinPath(path, "trackingMode"), "unknown tracking mode");
    }
    if (const Json* keyframes = zoomjson::member(value, "centerKeyframes")) {
        const std::string listPath = joinPath(path, "centerKeyframes");
        if (!keyframes->is_array()) zoomjson::fail(listPath, "expected an array");
        std::vector<ZoomPathKeyframe> list;
        list.reserve(keyframes->size());
        for (const auto& keyframe : *keyframes)
            list.push_back(ZoomPathKeyframe::fromJson(keyframe, listPath));
        segment.centerKeyframes = std::move(list);
    }
    segment.pathOrigin = json::optionalString(value, "pathOrigin", path);
    segment.framingTarget = json::optionalString(value, "framingTarget", path);
    segment.pointerGuidance = json::optionalString(value, "pointerGuidance", path);
    segment.enabled = json::optionalBool(value, "enabled", path);
    segment.enabledBeforeMasterBypass = json::optionalBool(value, "enabledBeforeMasterBypass", path);
    Json others = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (std::find(kTypedKeys.begin(), kTypedKeys.end(), it.key()) != kTypedKeys.end()) continue;
        if (it->is_null()) continue;
        zoomjson::checkPassThrough(*it, joinPath(path, it.key()));
        others[it.key()] = *it;
    }
    segment.otherFields = std::move(others);
    return segment;
}

std::vector<ZoomSegment> enabledOnly(const std::vector<ZoomSegment>& segments) {
    if (std::all_of(segments.begin(), segments.end(), [](const auto& s) { return s.isEnabled(); }))
        return segments;
    std::vector<ZoomSegment> result;
    for (const auto& segment : segments)
        if (segment.isEnabled()) result.push_back(segment);
    return result;
}

}  // namespace doziv
