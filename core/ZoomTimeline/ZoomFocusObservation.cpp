#include "ZoomTimeline/ZoomFocusObservation.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

namespace doziv {

Json ZoomFocusObservation::toJson() const {
    Json object{{"isInvalidated", isInvalidated}};
    zoomjson::putOptional(object, "targetID", targetID);
    return object;
}

ZoomFocusObservation ZoomFocusObservation::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    return {json::optionalString(value, "targetID", path), json::requiredBool(value, "isInvalidated", path)};
}

}  // namespace doziv
