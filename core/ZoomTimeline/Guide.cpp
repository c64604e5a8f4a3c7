#include "ZoomTimeline/Guide.h"

#include "ZoomTimeline/GuideLanguageCode.h"
#include "ZoomTimeline/ZoomCaptionTrack.h"
#include "ZoomTimeline/ZoomJsonSupport.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>

namespace doziv {

using zoomjson::putDate;
using zoomjson::putOptional;

namespace {
constexpr std::array<std::string_view, 3> kHeaderFields{"title", "summary", "prerequisites"};
}

Guide Guide::make(std::string id, std::vector<GuideStep> steps, int64_t revision,
                  std::optional<std::string> language) {
    Guide guide;
    guide.id = std::move(id);
    guide.steps = std::move(steps);
    guide.revision = revision;
    if (auto canonical = GuideLanguageCode::canonical(language))
        guide.language = std::move(canonical);
    else
        guide.language = std::move(language);
    return guide;
}

std::optional<std::vector<GuideSection>> Guide::validatedSections() const {
    if (!sections || sections->empty() || steps.empty()) return std::nullopt;
    std::map<std::string, std::string> owner;  // step id -> section id, first claim wins
    bool anyClaim = false;
    for (const auto& section : *sections)
        for (const auto& stepId : section.stepIds) {
            anyClaim = true;
            owner.emplace(stepId, section.id);
        }
    if (!anyClaim) return std::nullopt;
    std::map<std::string, const GuideSection*> byId;
    for (const auto& section : *sections) byId.emplace(section.id, &section);

    std::vector<std::string> entered;
    std::map<std::string, std::vector<std::string>> members;
    std::vector<std::string> pending;
    std::optional<std::string> current;
    for (const auto& step : steps) {
        auto found = owner.find(step.id);
        if (found != owner.end() && !members.count(found->second)) {
            current = found->second;
            entered.push_back(*current);
            auto& list = members[*current];
            list.insert(list.end(), pending.begin(), pending.end());
            pending.clear();
            list.push_back(step.id);
        } else if (current) {
            members[*current].push_back(step.id);
        } else {
            pending.push_back(step.id);
        }
    }
    if (entered.empty()) return std::nullopt;
    std::vector<GuideSection> result;
    for (const auto& id : entered) {
        if (members[id].empty()) continue;
        GuideSection section = *byId.at(id);
        section.stepIds = members[id];
        result.push_back(std::move(section));
    }
    if (result.size() < 2) return std::nullopt;
    return result;
}

bool Guide::isHeaderUserEdited(std::string_view field) const {
    if (userEditedHeaderFields)
        return std::find(userEditedHeaderFields->begin(), userEditedHeaderFields->end(), field) !=
               userEditedHeaderFields->end();
    if (field == "title") return title.has_value();
    if (field == "summary") return summary.has_value();
    if (field == "prerequisites") return prerequisites.has_value();
    return false;
}

void Guide::markHeaderUserEdited(std::string_view field) {
    std::vector<std::string> fields;
    if (userEditedHeaderFields) {
        fields = *userEditedHeaderFields;
    } else {
        for (auto name : kHeaderFields)
            if (isHeaderUserEdited(name)) fields.emplace_back(name);
    }
    if (std::find(fields.begin(), fields.end(), field) == fields.end()) fields.emplace_back(field);
    userEditedHeaderFields = std::move(fields);
}

std::string Guide::attachmentSlug() const {
    std::string slug;
    for (char c : id) {
        if (c == '-') continue;
        if (slug.size() == 12) break;
        slug += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return slug;
}

std::optional<std::vector<std::string>> Guide::effectivePrerequisites(
    const std::optional<std::vector<std::string>>& prerequisites) {
    if (!prerequisites) return std::nullopt;
    std::vector<std::string> kept;
    for (const auto& line : *prerequisites)
        if (!trimmedCaptionText(line).empty()) kept.push_back(line);
    if (kept.empty()) return std::nullopt;
    return kept;
}

std::vector<std::string> Guide::localProseStepIds() const {
    std::vector<std::string> ids;
    for (const auto& step : steps)
        if (step.isLocallyWritten() && step.instruction && !step.instruction->empty()) ids.push_back(step.id);
    return ids;
}

Json Guide::toJson() const {
    Json stepList = Json::array();
    for (const auto& step : steps) stepList.push_back(step.toJson());
    Json object{{"id", id}, {"steps", std::move(stepList)}, {"revision", revision}};
    putOptional(object, "title", title);
    putOptional(object, "summary", summary);
    putOptional(object, "prerequisites", prerequisites);
    putOptional(object, "keywords", keywords);
    if (sections) {
        Json list = Json::array();
        for (const auto& section : *sections) list.push_back(section.toJson());
        object["sections"] = std::move(list);
    }
    putOptional(object, "generatedFromStepsRevision", generatedFromStepsRevision);
    putOptional(object, "language", language);
    putOptional(object, "languageVariants", languageVariants);
    if (publish) object["publish"] = publish->toJson();
    putDate(object, "createdAt", createdAt);
    putDate(object, "lastEditedAt", lastEditedAt);
    putDate(object, "aiUpsellDismissedAt", aiUpsellDismissedAt);
    putOptional(object, "userEditedHeaderFields", userEditedHeaderFields);
    return object;
}

Guide Guide::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    Guide guide;
    guide.id = json::requiredString(value, "id", path);
    guide.title = json::optionalString(value, "title", path);
    guide.summary = json::optionalString(value, "summary", path);
    guide.prerequisites = zoomjson::optionalStringList(value, "prerequisites", path);
    guide.keywords = zoomjson::optionalStringList(value, "keywords", path);
    if (const Json* sections = zoomjson::member(value, "sections")) {
        const std::string location = zoomjson::joinPath(path, "sections");
        if (!sections->is_array()) zoomjson::fail(location, "expected an array");
        guide.sections.emplace();
        for (const auto& section : *sections)
            guide.sections->push_back(GuideSection::fromJson(section, location));
    }
    const std::string stepsPath = zoomjson::joinPath(path, "steps");
    const Json& steps = zoomjson::required(value, "steps", path);
    if (!steps.is_array()) zoomjson::fail(stepsPath, "expected an array");
    for (const auto& step : steps) guide.steps.push_back(GuideStep::fromJson(step, stepsPath));
    guide.revision = json::requiredInt(value, "revision", path);
    guide.generatedFromStepsRevision = json::optionalInt(value, "generatedFromStepsRevision", path);
    guide.language = json::optionalString(value, "language", path);
    guide.languageVariants =
        zoomjson::optionalValue(value, "languageVariants", zoomjson::ValueKind::array, path);
    if (const Json* publish = json::optionalObject(value, "publish", path))
        guide.publish = GuidePublishState::fromJson(*publish, zoomjson::joinPath(path, "publish"));
    guide.createdAt = zoomjson::optionalStrictDate(value, "createdAt", path);
    guide.lastEditedAt = zoomjson::optionalStrictDate(value, "lastEditedAt", path);
    guide.aiUpsellDismissedAt = zoomjson::optionalStrictDate(value, "aiUpsellDismissedAt", path);
    guide.userEditedHeaderFields = zoomjson::optionalStringList(value, "userEditedHeaderFields", path);
    return guide;
}

}  // namespace doziv
