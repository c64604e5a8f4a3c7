#include "ZoomTimeline/GuideHostedDeletionTombstone.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

#include <algorithm>

namespace doziv {

using zoomjson::optionalStrictDate;
using zoomjson::putDate;
using zoomjson::putOptional;
using zoomjson::strictDate;

Json GuideHostedDeletionTombstone::toJson() const {
    Json object{{"id", id},
                {"guideID", guideID},
                {"videoGuids", videoGuids},
                {"createdAt", json::toIso8601(createdAt)}};
    putOptional(object, "hostedGuideID", hostedGuideID);
    putOptional(object, "keepsGuide", keepsGuide);
    putOptional(object, "languageCode", languageCode);
    return object;
}

GuideHostedDeletionTombstone GuideHostedDeletionTombstone::fromJson(const Json& value,
                                                                    std::string_view path) {
    json::requireObject(value, path);
    GuideHostedDeletionTombstone tombstone;
    tombstone.id = json::requiredString(value, "id", path);
    tombstone.guideID = json::requiredString(value, "guideID", path);
    tombstone.hostedGuideID = json::optionalString(value, "hostedGuideID", path);
    auto videos = zoomjson::optionalStringList(value, "videoGuids", path);
    if (!videos) zoomjson::fail(zoomjson::joinPath(path, "videoGuids"), "missing");
    tombstone.videoGuids = std::move(*videos);
    tombstone.createdAt =
        strictDate(zoomjson::required(value, "createdAt", path), zoomjson::joinPath(path, "createdAt"));
    tombstone.keepsGuide = json::optionalBool(value, "keepsGuide", path);
    tombstone.languageCode = json::optionalString(value, "languageCode", path);
    return tombstone;
}

}  // namespace doziv
