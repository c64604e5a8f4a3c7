#include "ZoomTimeline/ZoomCameraTimeline.h"

#include "ZoomTimeline/ZoomJsonSupport.h"
#include "ZoomTimeline/ZoomTimelineError.h"

#include <algorithm>

namespace doziv {

using zoomjson::putOptional;

Json ZoomCameraTimeline::toJson() const {
    if (zoomResponse) ZoomCameraZoomResponse::validate(zoomOcclusionMode);
    Json object{{"version", version},
                {"coordinateSpace", coordinateSpace},
                {"style", style.toJson()},
                {"mirrored", mirrored}};
    putOptional(object, "excludedFromCapture", excludedFromCapture);
    Json eventList = Json::array();
    for (const auto& event : events) eventList.push_back(event.toJson());
    object["events"] = std::move(eventList);
    if (scenes) {
        Json sceneList = Json::array();
        for (const auto& scene : *scenes) sceneList.push_back(scene.toJson());
        object["scenes"] = std::move(sceneList);
    }
    putOptional(object, "layoutFollowsZoom", layoutFollowsZoom);
    putOptional(object, "layoutPadding", layoutPadding);
    putOptional(object, "layoutPaddingFraction", layoutPaddingFraction);
    putOptional(object, "zoomOcclusionMode", zoomOcclusionMode);
    putOptional(object, "splitFraction", splitFraction);
    if (zoomResponse) object["zoomResponse"] = zoomResponse->toJson();
    return object;
}

ZoomCameraTimeline ZoomCameraTimeline::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    const bool hasResponse = zoomjson::member(value, "zoomResponse") != nullptr;
    const bool hasSplitWidth = ZoomCameraSceneSplitFractionPresence::hasAuthoredFraction(value);
    try {
        ZoomCameraTimeline track;
        if (hasResponse) track.zoomResponse = ZoomCameraZoomResponse::fromJson(value.at("zoomResponse"));
        track.version = json::requiredInt(value, "version", path);
        track.coordinateSpace = json::requiredString(value, "coordinateSpace", path);
        track.style = ZoomCameraStyle::fromJson(zoomjson::required(value, "style", path),
                                                zoomjson::joinPath(path, "style"));
        track.mirrored = json::requiredBool(value, "mirrored", path);
        track.excludedFromCapture = json::optionalBool(value, "excludedFromCapture", path);
        const std::string eventsPath = zoomjson::joinPath(path, "events");
        const Json& events = zoomjson::required(value, "events", path);
        if (!events.is_array()) zoomjson::fail(eventsPath, "expected an array");
        track.events.reserve(events.size());
        for (const auto& event : events) track.events.push_back(ZoomCameraEvent::fromJson(event, eventsPath));
        std::stable_sort(track.events.begin(), track.events.end(),
                         [](const ZoomCameraEvent& a, const ZoomCameraEvent& b) { return a.t < b.t; });
        if (const Json* scenes = zoomjson::member(value, "scenes")) {
            const std::string scenesPath = zoomjson::joinPath(path, "scenes");
            if (!scenes->is_array()) zoomjson::fail(scenesPath, "expected an array");
            track.scenes.emplace();
            for (const auto& scene : *scenes)
                track.scenes->push_back(ZoomCameraScene::fromJson(scene, scenesPath));
        }
        track.layoutFollowsZoom = json::optionalBool(value, "layoutFollowsZoom", path);
        track.layoutPadding = json::optionalBool(value, "layoutPadding", path);
        track.layoutPaddingFraction = json::optionalDouble(value, "layoutPaddingFraction", path);
        track.zoomOcclusionMode = json::optionalString(value, "zoomOcclusionMode", path);
        track.splitFraction = json::optionalDouble(value, "splitFraction", path);
        if (hasResponse) ZoomCameraZoomResponse::validate(track.zoomOcclusionMode);
        return track;
    } catch (const ZoomTimelineError&) {
        throw;
    } catch (const std::exception& error) {
        if (hasResponse)
            throw ZoomTimelineError::invalidCameraZoomResponse(
                std::string("The camera timeline containing a zoom response is invalid: ") + error.what());
        if (hasSplitWidth)
            throw ZoomTimelineError::invalidCameraSceneSplitFraction(
                std::string("The camera timeline containing an authored split width is invalid: ") +
                error.what());
        throw;
    }
}

}  // namespace doziv
