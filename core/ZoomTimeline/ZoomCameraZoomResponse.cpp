#include "ZoomTimeline/ZoomCameraZoomResponse.h"

#include "ZoomTimeline/ZoomJsonSupport.h"
#include "ZoomTimeline/ZoomTimelineError.h"

#include <fmt/format.h>

#include <cmath>

namespace doziv {

namespace {
constexpr const char* kRangeText = "Camera size during zoom must be between 40% and 100%.";
}

ZoomCameraZoomResponse::ZoomCameraZoomResponse(double sizeFactor) : sizeFactor_(sizeFactor) {
    if (!std::isfinite(sizeFactor) || sizeFactor < minimumSizeFactor || sizeFactor > maximumSizeFactor)
        throw ZoomTimelineError::invalidCameraZoomResponse(kRangeText);
}

const ZoomCameraZoomResponse& ZoomCameraZoomResponse::defaultResponse() {
    static const ZoomCameraZoomResponse response(defaultSizeFactor);
    return response;
}

void ZoomCameraZoomResponse::validate(const std::optional<std::string>& mode) {
    if (mode && (*mode == "shrink" || *mode == "none")) return;
    throw ZoomTimelineError::invalidCameraZoomResponse(
        "A versioned response requires a supported camera zoom mode.");
}

Json ZoomCameraZoomResponse::toJson() const {
    return Json{{"version", currentVersion},
                {"sizeFactor", sizeFactor_},
                {"trigger", triggerZoomMagnification},
                {"anchor", anchorCenter}};
}

ZoomCameraZoomResponse ZoomCameraZoomResponse::fromJson(const Json& value) {
    double sizeFactor = 0;
    try {
        json::requireObject(value, "zoomResponse");
        const int64_t version = json::requiredInt(value, "version", "zoomResponse");
        if (version != currentVersion)
            throw ZoomTimelineError::invalidCameraZoomResponse(
                fmt::format("Unsupported camera zoom response version {}.", version));
        if (json::requiredString(value, "trigger", "zoomResponse") != triggerZoomMagnification)
            zoomjson::fail("zoomResponse.trigger", "unknown trigger");
        if (json::requiredString(value, "anchor", "zoomResponse") != anchorCenter)
            zoomjson::fail("zoomResponse.anchor", "unknown anchor");
        sizeFactor = json::requiredDouble(value, "sizeFactor", "zoomResponse");
    } catch (const ZoomTimelineError&) {
        throw;
    } catch (const std::exception& error) {
        throw ZoomTimelineError::invalidCameraZoomResponse(
            fmt::format("Malformed camera zoom response: {}", error.what()));
    }
    return ZoomCameraZoomResponse(sizeFactor);
}

}  // namespace doziv
