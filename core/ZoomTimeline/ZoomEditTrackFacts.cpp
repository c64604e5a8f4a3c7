#include "ZoomTimeline/ZoomEditTrackFacts.h"

#include <cmath>

namespace doziv::zoomtracks {

namespace {

const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

bool isUsableCue(const Json& cue) {
    const Json* start = member(cue, "start");
    const Json* end = member(cue, "end");
    if (!start || !end || !start->is_number() || !end->is_number()) return false;
    const double s = start->get<double>();
    const double e = end->get<double>();
    return std::isfinite(s) && std::isfinite(e) && s < e;
}

}  // namespace

bool cameraHasZoomResponse(const Json& camera) {
    return member(camera, "zoomResponse") != nullptr;
}

bool cameraHasAuthoredSplitFraction(const Json& camera) {
    const Json* scenes = member(camera, "scenes");
    if (!scenes || !scenes->is_array()) return false;
    for (const auto& scene : *scenes)
        if (member(scene, "splitFraction")) return true;
    return false;
}

bool cameraExcludedFromCapture(const Json& camera) {
    const Json* value = member(camera, "excludedFromCapture");
    return value && value->is_boolean() && value->get<bool>();
}

bool cameraHasSupportedOcclusionMode(const Json& camera) {
    const Json* mode = member(camera, "zoomOcclusionMode");
    return mode && mode->is_string() && (*mode == "shrink" || *mode == "none");
}

bool documentContainsCameraZoomResponse(const Json& document) {
    for (const char* key : {"camera", "cameraRecordedBaseline"}) {
        const Json* camera = member(document, key);
        if (camera && camera->is_object() && cameraHasZoomResponse(*camera)) return true;
    }
    return false;
}

bool documentContainsCameraSceneSplitFraction(const Json& document) {
    for (const char* key : {"camera", "cameraRecordedBaseline"}) {
        const Json* camera = member(document, key);
        const Json* scenes = camera ? member(*camera, "scenes") : nullptr;
        if (!scenes || !scenes->is_array()) continue;
        for (const auto& scene : *scenes) {
            const Json* fraction = member(scene, "splitFraction");
            if (!fraction || !fraction->is_number()) continue;
            const double value = fraction->get<double>();
            if (std::isfinite(value) && value >= 0.25 && value <= 0.5) return true;
        }
    }
    return false;
}

bool badgesContainCreatorData(const Json& badges) {
    if (const Json* avatars = member(badges, "avatars");
        avatars && avatars->is_structured() && !avatars->empty())
        return true;
    const Json* items = member(badges, "items");
    if (!items || !items->is_array()) return false;
    for (const auto& item : *items) {
        const Json* kind = member(item, "kind");
        if (kind && *kind == "creator") return true;
        if (member(item, "creator") || member(item, "creatorIdentity")) return true;
    }
    return false;
}

std::optional<Json> sanitizedBadges(const Json& badges) {
    if (!badges.is_object()) return std::nullopt;
    Json result = badges;
    if (const Json* items = member(badges, "items"); items && items->is_array()) {
        Json kept = Json::array();
        for (const auto& item : *items)
            if (item.is_object()) kept.push_back(item);
        result["items"] = std::move(kept);
    }
    const Json* items = member(result, "items");
    const bool hasItems = items && items->is_array() && !items->empty();
    const bool hasOutro = member(result, "outro") != nullptr;
    if (!hasItems && !hasOutro && !badgesContainCreatorData(result)) return std::nullopt;
    return result;
}

size_t usableCueCount(const Json& captions) {
    const Json* cues = member(captions, "cues");
    if (!cues || !cues->is_array()) return 0;
    size_t count = 0;
    for (const auto& cue : *cues)
        if (isUsableCue(cue)) ++count;
    return count;
}

Json sanitizedCaptions(const Json& captions) {
    Json result = captions;
    const Json* cues = member(captions, "cues");
    if (!cues || !cues->is_array()) {
        if (result.is_object()) result["cues"] = Json::array();
        return result;
    }
    Json kept = Json::array();
    for (const auto& cue : *cues)
        if (isUsableCue(cue)) kept.push_back(cue);
    result["cues"] = std::move(kept);
    return result;
}

}  // namespace doziv::zoomtracks
