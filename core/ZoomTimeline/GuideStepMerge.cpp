#include "ZoomTimeline/GuideStepMerge.h"

#include "ZoomTimeline/GuideEditingPolicy.h"

#include <algorithm>
#include <optional>
#include <string>

namespace doziv {
namespace {

// Position of the step, when it has a predecessor to merge into.
std::optional<size_t> mergeablePosition(const Guide& guide, std::string_view stepID) {
    const auto found = std::find_if(guide.steps.begin(), guide.steps.end(),
                                    [&](const GuideStep& step) { return step.id == stepID; });
    if (found == guide.steps.end() || found == guide.steps.begin()) return std::nullopt;
    return static_cast<size_t>(found - guide.steps.begin());
}

const Json* objectMember(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_object()) return nullptr;
    return &*found;
}

std::optional<std::string> stringMember(const Json* object, const std::string& key) {
    if (!object || !object->is_object()) return std::nullopt;
    const auto found = object->find(key);
    if (found == object->end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

void appendUnique(std::vector<std::string>& list, const std::string& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

bool screenshotWasEdited(const GuideStep& step) {
    return step.screenshotUserProvided.value_or(false) || step.screenshotCrop.has_value() ||
           (step.screenshotAnnotations && !step.screenshotAnnotations->empty());
}

void mergeProse(GuideStep& merged, const GuideStep& prev, const GuideStep& cur) {
    std::optional<std::vector<std::string>> edited = prev.userEditedFields;
    for (std::string_view field : GuideEditingPolicy::proseFields) {
        auto value = GuideEditingPolicy::joined(prev.proseValue(field), cur.proseValue(field),
                                                GuideEditingPolicy::separator(field));
        if (value) {
            if (!edited) edited.emplace();
            appendUnique(*edited, std::string(field));
        }
        merged.setProseValue(field, std::move(value));
    }
    if (cur.userEditedFields) {
        if (!edited) edited.emplace();
        for (const auto& field : *cur.userEditedFields) appendUnique(*edited, field);
    }
    merged.userEditedFields = std::move(edited);
}

void takeScreenshot(GuideStep& merged, const GuideStep& cur) {
    merged.screenshotCacheKey = cur.screenshotCacheKey;
    merged.screenshotPerceptualHash = cur.screenshotPerceptualHash;
    merged.screenshotUserProvided = cur.screenshotUserProvided;
    merged.screenshotHidden = cur.screenshotHidden;
    merged.screenshotDisplaySize = cur.screenshotDisplaySize;
    merged.screenshotSourceKey = cur.screenshotSourceKey;
    merged.screenshotCrop = cur.screenshotCrop;
    merged.screenshotAlignment = cur.screenshotAlignment;
    merged.screenshotAnnotations = cur.screenshotAnnotations;
}

void mergeVariant(Json& variant, const GuideStep& prev, const GuideStep& cur) {
    if (!variant.is_object()) return;
    if (const Json* steps = objectMember(variant, "steps"); steps || !variant.contains("steps")) {
        const Json* prevT = steps && steps->contains(prev.id) ? &(*steps)[prev.id] : nullptr;
        const Json* curT = steps && steps->contains(cur.id) ? &(*steps)[cur.id] : nullptr;
        if (prevT || curT) {
            Json translation = Json::object();
            Json edited = Json::array();
            for (std::string_view field : GuideEditingPolicy::proseFields) {
                const std::string key(field);
                auto first = stringMember(prevT, key);
                if (!first) first = prev.proseValue(field);
                auto second = stringMember(curT, key);
                if (!second) second = cur.proseValue(field);
                auto value = GuideEditingPolicy::joined(first, second, GuideEditingPolicy::separator(field));
                if (!value) continue;
                translation[key] = std::move(*value);
                if (std::find(edited.begin(), edited.end(), key) == edited.end()) edited.push_back(key);
            }
            if (!edited.empty()) translation["userEditedFields"] = std::move(edited);
            variant["steps"][prev.id] = std::move(translation);
        }
        if (variant.contains("steps") && variant["steps"].is_object()) variant["steps"].erase(cur.id);
    }
    if (!objectMember(variant, "screenshotCacheKeys")) return;
    Json& keys = variant["screenshotCacheKeys"];
    if (!keys.contains(prev.id) && !prev.screenshotCacheKey && keys.contains(cur.id))
        keys[prev.id] = keys[cur.id];
    keys.erase(cur.id);
}

}  // namespace

bool mergeWouldDiscardEditedScreenshot(const Guide& guide, std::string_view stepID) {
    const auto position = mergeablePosition(guide, stepID);
    if (!position) return false;
    const GuideStep& prev = guide.steps[*position - 1];
    const GuideStep& cur = guide.steps[*position];
    if (prev.screenshotCacheKey && cur.screenshotCacheKey &&
        *prev.screenshotCacheKey != *cur.screenshotCacheKey && screenshotWasEdited(cur))
        return true;
    if (!guide.languageVariants || !guide.languageVariants->is_array()) return false;
    for (const Json& variant : *guide.languageVariants) {
        const Json* keys = objectMember(variant, "screenshotCacheKeys");
        if (!keys || keys->empty()) continue;
        const auto curKey = stringMember(keys, cur.id);
        if (!curKey) continue;
        auto otherKey = stringMember(keys, prev.id);
        if (!otherKey) otherKey = prev.screenshotCacheKey;
        if (otherKey && *otherKey != *curKey) return true;
    }
    return false;
}

void mergeContentWithPrevious(Guide& guide, std::string_view stepID) {
    const auto position = mergeablePosition(guide, stepID);
    if (!position) return;
    const GuideStep& prev = guide.steps[*position - 1];
    const GuideStep& cur = guide.steps[*position];
    GuideStep merged = prev;

    mergeProse(merged, prev, cur);
    for (const auto& marker : cur.markerIds) appendUnique(merged.markerIds, marker);
    // A step that had no markers of its own now sits where its authored anchor says.
    if (prev.markerIds.empty()) merged.usesAuthoredAnchor = true;

    std::map<std::string, std::string> hashes =
        prev.sourceStepHashes.value_or(std::map<std::string, std::string>{});
    if (cur.sourceStepHashes) hashes.insert(cur.sourceStepHashes->begin(), cur.sourceStepHashes->end());
    merged.sourceStepHashes = hashes.empty() ? std::nullopt : std::optional(std::move(hashes));
    merged.generatedValues.reset();
    if (!prev.screenshotCacheKey) takeScreenshot(merged, cur);

    if (guide.languageVariants && guide.languageVariants->is_array())
        for (Json& variant : *guide.languageVariants) mergeVariant(variant, prev, cur);

    guide.steps[*position - 1] = std::move(merged);
    guide.steps.erase(guide.steps.begin() + static_cast<std::ptrdiff_t>(*position));
    guide.sections = guide.validatedSections();
}

}  // namespace doziv
