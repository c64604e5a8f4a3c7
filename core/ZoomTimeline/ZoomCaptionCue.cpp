#include "ZoomTimeline/ZoomCaptionCue.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

namespace doziv {

std::string_view rawValue(ZoomCaptionSource source) {
    switch (source) {
        case ZoomCaptionSource::automatic:
            return "auto";
        case ZoomCaptionSource::autoEdited:
            return "autoEdited";
        case ZoomCaptionSource::manual:
            return "manual";
    }
    return "manual";
}

Json ZoomCaptionWord::toJson() const {
    Json object{{"text", text}, {"start", start}, {"end", end}};
    zoomjson::putOptional(object, "confidence", confidence);
    return object;
}

ZoomCaptionWord ZoomCaptionWord::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    return {json::requiredString(value, "text", path), json::requiredDouble(value, "start", path),
            json::requiredDouble(value, "end", path), json::optionalDouble(value, "confidence", path)};
}

std::optional<size_t> ZoomCaptionCue::activeWordIndex(double time) const {
    if (!words || words->empty()) return std::nullopt;
    if (time < words->front().start) return std::nullopt;
    if (words->size() == 1) return 0;
    for (size_t i = 1; i < words->size(); ++i)
        if ((*words)[i].start > time) return i - 1;
    return words->size() - 1;
}

Json ZoomCaptionCue::toJson() const {
    Json object{{"id", id}, {"start", start}, {"end", end}, {"text", text}, {"source", rawValue(source)}};
    if (words) {
        Json list = Json::array();
        for (const auto& word : *words) list.push_back(word.toJson());
        object["words"] = std::move(list);
    }
    zoomjson::putOptional(object, "minConfidence", minConfidence);
    return object;
}

ZoomCaptionCue ZoomCaptionCue::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomCaptionCue cue;
    cue.id = json::requiredString(value, "id", path);
    cue.start = json::requiredDouble(value, "start", path);
    cue.end = json::requiredDouble(value, "end", path);
    cue.text = json::requiredString(value, "text", path);
    if (const Json* words = zoomjson::member(value, "words")) {
        const std::string wordsPath = zoomjson::joinPath(path, "words");
        if (!words->is_array()) zoomjson::fail(wordsPath, "expected an array");
        cue.words.emplace();
        for (const auto& word : *words) cue.words->push_back(ZoomCaptionWord::fromJson(word, wordsPath));
    }
    const std::string source = json::requiredString(value, "source", path);
    cue.source = source == "auto"         ? ZoomCaptionSource::automatic
                 : source == "autoEdited" ? ZoomCaptionSource::autoEdited
                                          : ZoomCaptionSource::manual;
    cue.minConfidence = json::optionalDouble(value, "minConfidence", path);
    return cue;
}

}  // namespace doziv
