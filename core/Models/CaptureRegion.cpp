#include "Models/CaptureRegion.h"

namespace doziv {

Rect CaptureRegion::cgRect() const {
    return Rect(static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                static_cast<double>(height));
}

bool CaptureRegion::validate() const {
    return width > 0 && height > 0 && width % 2 == 0 && height % 2 == 0;
}

Json CaptureRegion::toJson() const {
    return Json{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

CaptureRegion CaptureRegion::fromJson(const Json& object) {
    json::requireObject(object, "region");
    CaptureRegion region;
    region.x = json::requiredInt(object, "x", "region");
    region.y = json::requiredInt(object, "y", "region");
    region.width = json::requiredInt(object, "width", "region");
    region.height = json::requiredInt(object, "height", "region");
    return region;
}

}  // namespace doziv
