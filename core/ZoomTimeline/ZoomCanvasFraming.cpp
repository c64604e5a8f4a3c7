#include "ZoomTimeline/ZoomCanvasFraming.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

double clampValue(double value, double low, double high) {
    if (value <= low) return low;
    if (value > high) return high;
    return value;
}

}  // namespace

bool ZoomCanvasFraming::isFollowActive() const {
    return resolvedMode() == Mode::follow && followKeyframes && followKeyframes->size() >= 2;
}

bool ZoomCanvasFraming::isDefault() const {
    if (isFollowActive()) return false;
    const auto c = clamped();
    return c.scale == 1 && c.centerX == 0.5 && c.centerY == 0.5;
}

ZoomCanvasFraming ZoomCanvasFraming::clamped() const {
    ZoomCanvasFraming copy = *this;
    copy.scale = clampValue(scale, minimumScale, maximumScale);
    copy.centerX = clampValue(centerX, 0, 1);
    copy.centerY = clampValue(centerY, 0, 1);
    return copy;
}

ZoomCanvasFraming ZoomCanvasFraming::strippingFollow() const {
    return {scale, centerX, centerY, std::nullopt, std::nullopt};
}

std::optional<ZoomCanvasFraming> ZoomCanvasFraming::sanitizedOrNil() const {
    if (!std::isfinite(scale) || !std::isfinite(centerX) || !std::isfinite(centerY)) return std::nullopt;
    ZoomCanvasFraming copy = *this;
    if (followKeyframes) {
        std::vector<ZoomPathKeyframe> kept;
        for (const auto& k : *followKeyframes)
            if (std::isfinite(k.t) && k.t >= 0 && std::isfinite(k.x) && std::isfinite(k.y)) kept.push_back(k);
        std::stable_sort(kept.begin(), kept.end(),
                         [](const ZoomPathKeyframe& a, const ZoomPathKeyframe& b) { return a.t < b.t; });
        if (kept != *followKeyframes) {
            if (kept.empty())
                copy.followKeyframes.reset();
            else
                copy.followKeyframes = std::move(kept);
        }
    }
    return copy;
}

ZoomCanvasFraming ZoomCanvasFraming::resolved(double time, const Rect& masterRect, bool reduceMotion,
                                              const FollowPlanner& planner) const {
    if (!isFollowActive() || !followKeyframes || !(masterRect.width() > 0) || !(masterRect.height() > 0) ||
        !planner)
        return *this;
    const auto centre = planner(time, *followKeyframes, reduceMotion);
    if (!centre || !std::isfinite(centre->x) || !std::isfinite(centre->y)) return *this;
    return {scale, (centre->x - masterRect.minX()) / masterRect.width(),
            (centre->y - masterRect.minY()) / masterRect.height(), std::nullopt, std::nullopt};
}

Json ZoomCanvasFraming::toJson() const {
    Json object{{"scale", scale}, {"centerX", centerX}, {"centerY", centerY}};
    zoomjson::putOptional(object, "mode", mode);
    if (followKeyframes) {
        Json list = Json::array();
        for (const auto& k : *followKeyframes) list.push_back(k.toJson());
        object["followKeyframes"] = std::move(list);
    }
    return object;
}

ZoomCanvasFraming ZoomCanvasFraming::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomCanvasFraming framing;
    framing.scale = json::lenientDouble(value, "scale").value_or(1);
    framing.centerX = json::lenientDouble(value, "centerX").value_or(0.5);
    framing.centerY = json::lenientDouble(value, "centerY").value_or(0.5);
    framing.mode = json::lenientString(value, "mode");
    if (const Json* keyframes = zoomjson::member(value, "followKeyframes");
        keyframes && keyframes->is_array()) {
        try {
            std::vector<ZoomPathKeyframe> list;
            for (const auto& k : *keyframes) list.push_back(ZoomPathKeyframe::fromJson(k));
            framing.followKeyframes = std::move(list);
        } catch (const JsonError&) {
            framing.followKeyframes.reset();  // one unreadable keyframe drops the path
        }
    }
    return framing;
}

}  // namespace doziv
