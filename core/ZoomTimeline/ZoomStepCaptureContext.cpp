#include "ZoomTimeline/ZoomStepCaptureContext.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

namespace doziv {

bool ZoomStepCaptureContext::isEmpty() const {
    // Frames alone say nothing about what was marked: only the texts count.
    return !appBundleID && !windowTitle && !axLabel && !axRole && !axValue && !axPath && !pageURL;
}

Json ZoomStepCaptureContext::toJson() const {
    using zoomjson::putOptional;
    Json object = Json::object();
    putOptional(object, "appBundleID", appBundleID);
    putOptional(object, "windowTitle", windowTitle);
    putOptional(object, "axLabel", axLabel);
    putOptional(object, "axRole", axRole);
    putOptional(object, "axX", axX);
    putOptional(object, "axY", axY);
    putOptional(object, "axW", axW);
    putOptional(object, "axH", axH);
    putOptional(object, "winX", winX);
    putOptional(object, "winY", winY);
    putOptional(object, "winW", winW);
    putOptional(object, "winH", winH);
    putOptional(object, "axValue", axValue);
    putOptional(object, "axPath", axPath);
    putOptional(object, "pageURL", pageURL);
    return object;
}

ZoomStepCaptureContext ZoomStepCaptureContext::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomStepCaptureContext context;
    context.appBundleID = json::optionalString(value, "appBundleID", path);
    context.windowTitle = json::optionalString(value, "windowTitle", path);
    context.axLabel = json::optionalString(value, "axLabel", path);
    context.axRole = json::optionalString(value, "axRole", path);
    context.axX = json::optionalDouble(value, "axX", path);
    context.axY = json::optionalDouble(value, "axY", path);
    context.axW = json::optionalDouble(value, "axW", path);
    context.axH = json::optionalDouble(value, "axH", path);
    context.winX = json::optionalDouble(value, "winX", path);
    context.winY = json::optionalDouble(value, "winY", path);
    context.winW = json::optionalDouble(value, "winW", path);
    context.winH = json::optionalDouble(value, "winH", path);
    context.axValue = json::optionalString(value, "axValue", path);
    context.axPath = json::optionalString(value, "axPath", path);
    context.pageURL = json::optionalString(value, "pageURL", path);
    return context;
}

}  // namespace doziv
