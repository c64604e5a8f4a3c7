#include "ZoomTimeline/ZoomExportCutRange.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

#include <algorithm>
#include <cmath>

namespace doziv {

std::optional<std::pair<double, double>> ZoomExportCutRange::closedRange() const {
    if (!std::isfinite(start) || !std::isfinite(end) || !(start < end)) return std::nullopt;
    return std::pair{start, end};
}

Json ZoomExportCutRange::toJson() const {
    Json object{{"start", start}, {"end", end}};
    zoomjson::putOptional(object, "origin", origin);
    return object;
}

ZoomExportCutRange ZoomExportCutRange::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    return {json::requiredDouble(value, "start", path), json::requiredDouble(value, "end", path),
            json::optionalString(value, "origin", path)};
}

std::optional<std::pair<double, double>> ZoomExportTrim::trimRange(double assetDuration) const {
    double lower = start.value_or(0);
    double upper = end.value_or(assetDuration);
    if (!std::isfinite(lower) || !std::isfinite(upper)) return std::nullopt;
    lower = std::max(lower, 0.0);
    if (std::isfinite(assetDuration) && assetDuration > 0) {
        lower = std::min(lower, assetDuration);
        upper = std::min(upper, assetDuration);
    }
    if (!(lower < upper)) return std::nullopt;
    return std::pair{lower, upper};
}

Json ZoomExportTrim::toJson() const {
    Json object = Json::object();
    zoomjson::putOptional(object, "start", start);
    zoomjson::putOptional(object, "end", end);
    return object;
}

ZoomExportTrim ZoomExportTrim::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    return {json::optionalDouble(value, "start", path), json::optionalDouble(value, "end", path)};
}

Json ZoomExportSpeedRegion::toJson() const {
    return Json{{"start", start}, {"end", end}, {"rate", rate}};
}

ZoomExportSpeedRegion ZoomExportSpeedRegion::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    return {json::requiredDouble(value, "start", path), json::requiredDouble(value, "end", path),
            json::requiredDouble(value, "rate", path)};
}

}  // namespace doziv
