#include "ZoomTimeline/ZoomCameraStyle.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

namespace doziv {

using zoomjson::putOptional;

Json ZoomCameraStyle::toJson() const {
    Json object{
        {"shape", shape}, {"cornerRadiusFraction", cornerRadiusFraction}, {"borderWidth", borderWidth}};
    putOptional(object, "borderColor", borderColor);
    object["shadowEnabled"] = shadowEnabled;
    putOptional(object, "shadowRadius", shadowRadius);
    putOptional(object, "shadowOpacity", shadowOpacity);
    putOptional(object, "shadowOffsetY", shadowOffsetY);
    putOptional(object, "cropScale", cropScale);
    putOptional(object, "cropOffsetX", cropOffsetX);
    putOptional(object, "cropOffsetY", cropOffsetY);
    putOptional(object, "frameId", frameId);
    putOptional(object, "frameAccent", frameAccent);
    return object;
}

ZoomCameraStyle ZoomCameraStyle::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomCameraStyle style;
    style.shape = json::requiredString(value, "shape", path);
    style.cornerRadiusFraction = json::requiredDouble(value, "cornerRadiusFraction", path);
    style.borderWidth = json::requiredDouble(value, "borderWidth", path);
    style.borderColor = zoomjson::optionalColor(value, "borderColor", path);
    style.shadowEnabled = json::requiredBool(value, "shadowEnabled", path);
    style.shadowRadius = json::optionalDouble(value, "shadowRadius", path);
    style.shadowOpacity = json::optionalDouble(value, "shadowOpacity", path);
    style.shadowOffsetY = json::optionalDouble(value, "shadowOffsetY", path);
    style.cropScale = json::optionalDouble(value, "cropScale", path);
    style.cropOffsetX = json::optionalDouble(value, "cropOffsetX", path);
    style.cropOffsetY = json::optionalDouble(value, "cropOffsetY", path);
    style.frameId = json::optionalString(value, "frameId", path);
    style.frameAccent = zoomjson::optionalColor(value, "frameAccent", path);
    return style;
}

}  // namespace doziv
