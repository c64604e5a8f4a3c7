#include "ZoomTimeline/ZoomRedactionRegion.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

namespace doziv {

std::string_view rawValue(ZoomRedactionStyle style) {
    switch (style) {
        case ZoomRedactionStyle::pixelate:
            return "pixelate";
        case ZoomRedactionStyle::solid:
            return "solid";
        case ZoomRedactionStyle::blur:
            return "blur";
    }
    return "solid";
}

std::string_view rawValue(ZoomRedactionIntensity intensity) {
    switch (intensity) {
        case ZoomRedactionIntensity::medium:
            return "medium";
        case ZoomRedactionIntensity::high:
            return "high";
        case ZoomRedactionIntensity::maximum:
            return "maximum";
    }
    return "maximum";
}

double parameterMultiplier(ZoomRedactionIntensity intensity) {
    switch (intensity) {
        case ZoomRedactionIntensity::medium:
            return 1.0;
        case ZoomRedactionIntensity::high:
            return 1.5;
        case ZoomRedactionIntensity::maximum:
            return 2.0;
    }
    return 2.0;
}

Json ZoomRedactionRegion::toJson() const {
    Json object{
        {"id", id}, {"start", start}, {"end", end}, {"rect", rect.toJson()}, {"style", rawValue(style)}};
    if (intensity) object["intensity"] = rawValue(*intensity);
    return object;
}

ZoomRedactionRegion ZoomRedactionRegion::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomRedactionRegion region;
    region.id = json::requiredString(value, "id", path);
    region.start = json::requiredDouble(value, "start", path);
    region.end = json::requiredDouble(value, "end", path);
    region.rect =
        ZoomPixelRect::fromJson(zoomjson::required(value, "rect", path), zoomjson::joinPath(path, "rect"));
    const std::string style = json::requiredString(value, "style", path);
    region.style = style == "pixelate" ? ZoomRedactionStyle::pixelate
                   : style == "blur"   ? ZoomRedactionStyle::blur
                                       : ZoomRedactionStyle::solid;
    if (auto intensity = json::optionalString(value, "intensity", path))
        region.intensity = *intensity == "medium" ? ZoomRedactionIntensity::medium
                           : *intensity == "high" ? ZoomRedactionIntensity::high
                                                  : ZoomRedactionIntensity::maximum;
    return region;
}

}  // namespace doziv
