#include "ZoomTimeline/ZoomCaptureInfo.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

#include <cmath>
#include <limits>

namespace doziv {

using zoomjson::joinPath;

ZoomPixelRect ZoomPixelRect::fromRect(const Rect& rect) {
    return {rect.origin.x, rect.origin.y, rect.width(), rect.height()};
}

Rect ZoomPixelRect::cgRect() const {
    return {x, y, width, height};
}

bool ZoomPixelRect::isUsable() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height) &&
           width > 0 && height > 0 && std::isfinite(x + width) && std::isfinite(y + height);
}

Json ZoomPixelRect::toJson() const {
    return Json{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

ZoomPixelRect ZoomPixelRect::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    return {json::requiredDouble(value, "x", path), json::requiredDouble(value, "y", path),
            json::requiredDouble(value, "width", path), json::requiredDouble(value, "height", path)};
}

Json ZoomPixelSize::toJson() const {
    return Json{{"width", width}, {"height", height}};
}

ZoomPixelSize ZoomPixelSize::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    return {json::requiredInt(value, "width", path), json::requiredInt(value, "height", path)};
}

std::string_view ZoomCaptureInfo::rawValue(CaptureMode mode) {
    switch (mode) {
        case CaptureMode::display:
            return "display";
        case CaptureMode::region:
            return "region";
        case CaptureMode::window:
            return "window";
    }
    return "display";
}

std::optional<ZoomCaptureInfo::CaptureMode> ZoomCaptureInfo::fromRawValue(std::string_view text) {
    if (text == "display") return CaptureMode::display;
    if (text == "region") return CaptureMode::region;
    if (text == "window") return CaptureMode::window;
    return std::nullopt;
}

ZoomCaptureInfo ZoomCaptureInfo::make(CaptureMode mode, uint32_t displayID, const Rect& masterRect,
                                      int64_t outputWidth, int64_t outputHeight, std::string coordinateSpace,
                                      std::optional<double> displayBackingScale,
                                      std::optional<bool> includeWatermark) {
    ZoomCaptureInfo info;
    info.mode = mode;
    info.displayID = displayID;
    info.masterRect = ZoomPixelRect::fromRect(masterRect);
    info.outputSize = {outputWidth, outputHeight};
    info.coordinateSpace = std::move(coordinateSpace);
    info.displayBackingScale = displayBackingScale;
    info.includeWatermark = includeWatermark;
    return info;
}

Json ZoomCaptureInfo::toJson() const {
    Json object{{"mode", rawValue(mode)},
                {"displayID", displayID},
                {"masterRect", masterRect.toJson()},
                {"outputSize", outputSize.toJson()},
                {"coordinateSpace", coordinateSpace}};
    zoomjson::putOptional(object, "displayBackingScale", displayBackingScale);
    zoomjson::putOptional(object, "includeWatermark", includeWatermark);
    return object;
}

ZoomCaptureInfo ZoomCaptureInfo::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomCaptureInfo info;
    const std::string modeText = json::requiredString(value, "mode", path);
    auto mode = fromRawValue(modeText);
    if (!mode) zoomjson::fail(joinPath(path, "mode"), "unknown capture mode");
    info.mode = *mode;
    const uint64_t displayID = json::requiredUInt(value, "displayID", path);
    if (displayID > std::numeric_limits<uint32_t>::max())
        zoomjson::fail(joinPath(path, "displayID"), "out of range");
    info.displayID = static_cast<uint32_t>(displayID);
    info.masterRect =
        ZoomPixelRect::fromJson(zoomjson::required(value, "masterRect", path), joinPath(path, "masterRect"));
    info.outputSize =
        ZoomPixelSize::fromJson(zoomjson::required(value, "outputSize", path), joinPath(path, "outputSize"));
    info.coordinateSpace = json::requiredString(value, "coordinateSpace", path);
    info.displayBackingScale = json::optionalDouble(value, "displayBackingScale", path);
    info.includeWatermark = json::optionalBool(value, "includeWatermark", path);
    return info;
}

}  // namespace doziv
