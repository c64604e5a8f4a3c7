#include "ZoomTimeline/ZoomHighlightRegion.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

namespace doziv {

std::string_view rawValue(ZoomHighlightDim dim) {
    switch (dim) {
        case ZoomHighlightDim::medium:
            return "medium";
        case ZoomHighlightDim::high:
            return "high";
        case ZoomHighlightDim::maximum:
            return "maximum";
    }
    return "medium";
}

double dimOpacity(ZoomHighlightDim dim) {
    switch (dim) {
        case ZoomHighlightDim::medium:
            return 0.45;
        case ZoomHighlightDim::high:
            return 0.6;
        case ZoomHighlightDim::maximum:
            return 0.75;
    }
    return 0.45;
}

Json ZoomHighlightRegion::toJson() const {
    Json object{{"id", id}, {"start", start}, {"end", end}, {"rect", rect.toJson()}};
    if (dim) object["dim"] = rawValue(*dim);
    return object;
}

ZoomHighlightRegion ZoomHighlightRegion::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomHighlightRegion region;
    region.id = json::requiredString(value, "id", path);
    region.start = json::requiredDouble(value, "start", path);
    region.end = json::requiredDouble(value, "end", path);
    region.rect =
        ZoomPixelRect::fromJson(zoomjson::required(value, "rect", path), zoomjson::joinPath(path, "rect"));
    if (auto dim = json::optionalString(value, "dim", path))
        region.dim = *dim == "high"      ? ZoomHighlightDim::high
                     : *dim == "maximum" ? ZoomHighlightDim::maximum
                                         : ZoomHighlightDim::medium;
    return region;
}

}  // namespace doziv
