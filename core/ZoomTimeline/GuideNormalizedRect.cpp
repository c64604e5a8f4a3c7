#include "ZoomTimeline/GuideNormalizedRect.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

// Comparisons with NaN are false, so a value that is not a number passes through unchanged.
void clampSpan(double& origin, double& size, double minSpan) {
    if (minSpan >= size) size = minSpan;
    if (size > 1) size = 1;
    if (origin <= 0) origin = 0;
    if (origin > 1 - size) origin = 1 - size;
}

}  // namespace

GuideNormalizedRect GuideNormalizedRect::fromRect(const Rect& rect) {
    return {rect.origin.x, rect.origin.y, std::fabs(rect.size.width), std::fabs(rect.size.height)};
}

GuideNormalizedRect GuideNormalizedRect::clamped(double minSpan) const {
    GuideNormalizedRect copy = *this;
    clampSpan(copy.x, copy.w, minSpan);
    clampSpan(copy.y, copy.h, minSpan);
    return copy;
}

Json GuideNormalizedRect::toJson() const {
    return Json{{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

GuideNormalizedRect GuideNormalizedRect::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    return {json::requiredDouble(value, "x", path), json::requiredDouble(value, "y", path),
            json::requiredDouble(value, "w", path), json::requiredDouble(value, "h", path)};
}

Json GuideScreenshotAnnotation::toJson() const {
    Json object{{"id", id}, {"kind", kind}, {"rect", rect.toJson()}};
    zoomjson::putOptional(object, "colorToken", colorToken);
    return object;
}

GuideScreenshotAnnotation GuideScreenshotAnnotation::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    GuideScreenshotAnnotation annotation;
    annotation.id = json::requiredString(value, "id", path);
    annotation.kind = json::requiredString(value, "kind", path);
    annotation.rect = GuideNormalizedRect::fromJson(zoomjson::required(value, "rect", path),
                                                    zoomjson::joinPath(path, "rect"));
    annotation.colorToken = json::optionalString(value, "colorToken", path);
    return annotation;
}

}  // namespace doziv
