#pragma once
#include "Utilities/Json.h"
#include "ZoomTimeline/GuidePublishState.h"
#include "ZoomTimeline/GuideSection.h"
#include "ZoomTimeline/GuideStep.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// One step-by-step guide made from a recording. Language variants are kept as the checked JSON values
// they were read as.
struct Guide {
    std::string id;
    std::optional<std::string> title;
    std::optional<std::string> summary;
    std::optional<std::vector<std::string>> prerequisites;
    std::optional<std::vector<std::string>> keywords;
    std::optional<std::vector<GuideSection>> sections;
    std::vector<GuideStep> steps;
    int64_t revision = 1;
    std::optional<int64_t> generatedFromStepsRevision;
    std::optional<std::string> language;
    std::optional<Json> languageVariants;
    std::optional<GuidePublishState> publish;
    std::optional<json::SystemTime> createdAt;
    std::optional<json::SystemTime> lastEditedAt;
    std::optional<json::SystemTime> aiUpsellDismissedAt;
    std::optional<std::vector<std::string>> userEditedHeaderFields;

    // A new guide: its language in canonical form when it is a well-formed code, else as given.
    static Guide make(std::string id, std::vector<GuideStep> steps, int64_t revision,
                      std::optional<std::string> language = std::nullopt);

    // Without a stored list, a header field that holds a value counts as written by hand.
    bool isHeaderUserEdited(std::string_view field) const;
    void markHeaderUserEdited(std::string_view field);
    // The id without hyphens, lower case, at most 12 characters.
    std::string attachmentSlug() const;
    // Non-blank entries as they are; none when nothing is left.
    static std::optional<std::vector<std::string>> effectivePrerequisites(
        const std::optional<std::vector<std::string>>& prerequisites);
    bool hasLocalProse() const { return !localProseStepIds().empty(); }
    std::vector<std::string> localProseStepIds() const;
    // The stored sections turned into contiguous runs that cover every step once; none when the guide
    // is not to be shown in chapters (no sections, no claimed steps, or a single chapter).
    std::optional<std::vector<GuideSection>> validatedSections() const;

    Json toJson() const;
    static Guide fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const Guide&, const Guide&) = default;
};

}  // namespace doziv
