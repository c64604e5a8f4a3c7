#include "ZoomTimeline/GuideStep.h"

#include "Utilities/Log.h"
#include "ZoomTimeline/ZoomContainedFile.h"
#include "ZoomTimeline/ZoomJsonSupport.h"

#include <algorithm>

namespace doziv {

namespace {

using zoomjson::putOptional;

std::optional<std::map<std::string, std::string>> optionalStringMap(const Json& object, std::string_view key,
                                                                    std::string_view path) {
    const Json* value = zoomjson::member(object, key);
    if (!value) return std::nullopt;
    const std::string location = zoomjson::joinPath(path, key);
    if (!value->is_object()) zoomjson::fail(location, "expected an object");
    std::map<std::string, std::string> result;
    for (const auto& [name, text] : value->items()) {
        if (!text.is_string()) zoomjson::fail(location, "expected text values");
        result.emplace(name, text.get<std::string>());
    }
    return result;
}

std::optional<std::string> plainKey(const Json& object, std::string_view key, std::string_view path) {
    auto text = json::optionalString(object, key, path);
    if (text && !ZoomContainedFile::isPlainName(*text)) {
        logWarning("GuideDocument", "{}: the screenshot key is not a plain name and is ignored",
                   zoomjson::joinPath(path, key));
        return std::nullopt;
    }
    return text;
}

template <typename Step>
auto proseField(Step& step, std::string_view field) -> decltype(&step.title) {
    if (field == "title") return &step.title;
    if (field == "instruction") return &step.instruction;
    if (field == "detail") return &step.detail;
    if (field == "tip") return &step.tip;
    if (field == "warning") return &step.warning;
    return nullptr;
}

}  // namespace

bool GuideStep::isFieldUserEdited(std::string_view field) const {
    return userEditedFields &&
           std::find(userEditedFields->begin(), userEditedFields->end(), field) != userEditedFields->end();
}

void GuideStep::markFieldUserEdited(std::string_view field) {
    if (isFieldUserEdited(field)) return;
    if (!userEditedFields) userEditedFields.emplace();
    userEditedFields->emplace_back(field);
}

void GuideStep::unmarkFieldUserEdited(std::string_view field) {
    if (!userEditedFields) return;
    std::erase(*userEditedFields, std::string(field));
    if (userEditedFields->empty()) userEditedFields.reset();
}

std::optional<std::string> GuideStep::proseValue(std::string_view field) const {
    const auto* member = proseField(*this, field);
    return member ? *member : std::nullopt;
}

void GuideStep::setProseValue(std::string_view field, std::optional<std::string> value) {
    if (auto* member = proseField(*this, field)) *member = std::move(value);
}

std::filesystem::path GuideStep::screenshotURL(const std::filesystem::path& cacheFolder) const {
    if (!screenshotCacheKey) throw ZoomContainedFileError("This step has no screenshot.");
    return ZoomContainedFile::resolve("screenshot key", *screenshotCacheKey, screenshotExtension,
                                      {cacheFolder});
}

Json GuideStep::toJson() const {
    Json object{{"id", id}, {"markerIds", markerIds}, {"anchorTime", anchorTime}};
    putOptional(object, "title", title);
    putOptional(object, "instruction", instruction);
    putOptional(object, "detail", detail);
    putOptional(object, "tip", tip);
    putOptional(object, "warning", warning);
    putOptional(object, "type", type);
    putOptional(object, "confidence", confidence);
    putOptional(object, "origin", origin);
    putOptional(object, "groundingVerified", groundingVerified);
    putOptional(object, "sourceStepHashes", sourceStepHashes);
    putOptional(object, "transcriptFingerprint", transcriptFingerprint);
    putOptional(object, "userEditedFields", userEditedFields);
    putOptional(object, "generatedValues", generatedValues);
    putOptional(object, "generationSource", generationSource);
    putOptional(object, "usesAuthoredAnchor", usesAuthoredAnchor);
    putOptional(object, "screenshotCacheKey", screenshotCacheKey);
    putOptional(object, "screenshotPerceptualHash", screenshotPerceptualHash);
    putOptional(object, "screenshotUserProvided", screenshotUserProvided);
    putOptional(object, "screenshotHidden", screenshotHidden);
    putOptional(object, "screenshotDisplaySize", screenshotDisplaySize);
    putOptional(object, "screenshotSourceKey", screenshotSourceKey);
    if (screenshotCrop) object["screenshotCrop"] = screenshotCrop->toJson();
    putOptional(object, "screenshotAlignment", screenshotAlignment);
    if (screenshotAnnotations) {
        Json list = Json::array();
        for (const auto& annotation : *screenshotAnnotations) list.push_back(annotation.toJson());
        object["screenshotAnnotations"] = std::move(list);
    }
    return object;
}

GuideStep GuideStep::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    GuideStep step;
    step.id = json::requiredString(value, "id", path);
    auto markers = zoomjson::optionalStringList(value, "markerIds", path);
    if (!markers) zoomjson::fail(zoomjson::joinPath(path, "markerIds"), "missing");
    step.markerIds = std::move(*markers);
    step.anchorTime = json::requiredDouble(value, "anchorTime", path);
    step.title = json::optionalString(value, "title", path);
    step.instruction = json::optionalString(value, "instruction", path);
    step.detail = json::optionalString(value, "detail", path);
    step.tip = json::optionalString(value, "tip", path);
    step.warning = json::optionalString(value, "warning", path);
    step.type = json::optionalString(value, "type", path);
    step.confidence = json::optionalDouble(value, "confidence", path);
    step.origin = json::optionalString(value, "origin", path);
    step.groundingVerified = json::optionalBool(value, "groundingVerified", path);
    step.sourceStepHashes = optionalStringMap(value, "sourceStepHashes", path);
    step.transcriptFingerprint = json::optionalString(value, "transcriptFingerprint", path);
    step.userEditedFields = zoomjson::optionalStringList(value, "userEditedFields", path);
    step.generatedValues = optionalStringMap(value, "generatedValues", path);
    step.generationSource = json::optionalString(value, "generationSource", path);
    step.usesAuthoredAnchor = json::optionalBool(value, "usesAuthoredAnchor", path);
    step.screenshotCacheKey = plainKey(value, "screenshotCacheKey", path);
    step.screenshotPerceptualHash = json::optionalString(value, "screenshotPerceptualHash", path);
    step.screenshotUserProvided = json::optionalBool(value, "screenshotUserProvided", path);
    step.screenshotHidden = json::optionalBool(value, "screenshotHidden", path);
    step.screenshotDisplaySize = json::optionalString(value, "screenshotDisplaySize", path);
    step.screenshotSourceKey = plainKey(value, "screenshotSourceKey", path);
    if (const Json* crop = json::optionalObject(value, "screenshotCrop", path))
        step.screenshotCrop =
            GuideNormalizedRect::fromJson(*crop, zoomjson::joinPath(path, "screenshotCrop"));
    step.screenshotAlignment = json::optionalString(value, "screenshotAlignment", path);
    if (const Json* annotations = zoomjson::member(value, "screenshotAnnotations")) {
        const std::string location = zoomjson::joinPath(path, "screenshotAnnotations");
        if (!annotations->is_array()) zoomjson::fail(location, "expected an array");
        step.screenshotAnnotations.emplace();
        for (const auto& annotation : *annotations)
            step.screenshotAnnotations->push_back(GuideScreenshotAnnotation::fromJson(annotation, location));
    }
    return step;
}

}  // namespace doziv
