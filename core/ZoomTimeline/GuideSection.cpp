#include "ZoomTimeline/GuideSection.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

namespace doziv {

Json GuideSection::toJson() const {
    Json object{{"id", id}, {"stepIds", stepIds}};
    zoomjson::putOptional(object, "title", title);
    zoomjson::putOptional(object, "titleUserEdited", titleUserEdited);
    return object;
}

GuideSection GuideSection::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    GuideSection section;
    section.id = json::requiredString(value, "id", path);
    section.title = json::optionalString(value, "title", path);
    auto steps = zoomjson::optionalStringList(value, "stepIds", path);
    if (!steps) zoomjson::fail(zoomjson::joinPath(path, "stepIds"), "missing");
    section.stepIds = std::move(*steps);
    section.titleUserEdited = json::optionalBool(value, "titleUserEdited", path);
    return section;
}

}  // namespace doziv
