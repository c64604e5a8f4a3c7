#pragma once
#include "Utilities/Json.h"
#include "ZoomTimeline/GuideNormalizedRect.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// One step of a step-by-step guide: its prose, the step markers it belongs to, its screenshot and the
// bookkeeping that keeps the user's own edits safe from regeneration and translation.
struct GuideStep {
    static constexpr std::string_view generationSourceAI = "ai";
    static constexpr std::string_view generationSourceLocal = "local";
    static constexpr std::string_view generationSourceDraft = "draft";
    static constexpr std::string_view screenshotExtension = ".jpg";

    std::string id;
    std::vector<std::string> markerIds;
    double anchorTime = 0;
    std::optional<std::string> title;
    std::optional<std::string> instruction;
    std::optional<std::string> detail;
    std::optional<std::string> tip;
    std::optional<std::string> warning;
    std::optional<std::string> type;
    std::optional<double> confidence;
    std::optional<std::string> origin;
    std::optional<bool> groundingVerified;
    std::optional<std::map<std::string, std::string>> sourceStepHashes;
    std::optional<std::string> transcriptFingerprint;
    std::optional<std::vector<std::string>> userEditedFields;
    std::optional<std::map<std::string, std::string>> generatedValues;
    std::optional<std::string> generationSource;
    std::optional<bool> usesAuthoredAnchor;
    std::optional<std::string> screenshotCacheKey;
    std::optional<std::string> screenshotPerceptualHash;
    std::optional<bool> screenshotUserProvided;
    std::optional<bool> screenshotHidden;
    std::optional<std::string> screenshotDisplaySize;
    std::optional<std::string> screenshotSourceKey;
    std::optional<GuideNormalizedRect> screenshotCrop;
    std::optional<std::string> screenshotAlignment;
    std::optional<std::vector<GuideScreenshotAnnotation>> screenshotAnnotations;

    bool isLocallyWritten() const { return generationSource == generationSourceLocal; }
    bool isInstantDraft() const { return generationSource == generationSourceDraft; }
    bool isFieldUserEdited(std::string_view field) const;
    void markFieldUserEdited(std::string_view field);
    void unmarkFieldUserEdited(std::string_view field);
    // The five prose fields; any other name gives nothing and changes nothing.
    std::optional<std::string> proseValue(std::string_view field) const;
    void setProseValue(std::string_view field, std::optional<std::string> value);

    // The screenshot image in the guide screenshot cache: a plain key inside that folder, never a link.
    // Throws ZoomContainedFileError.
    std::filesystem::path screenshotURL(const std::filesystem::path& cacheFolder) const;

    Json toJson() const;
    // Screenshot keys that are not plain names (a path, "..") are refused: logged and read as absent,
    // so one hostile key neither reaches the file system nor makes the guide unreadable.
    static GuideStep fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const GuideStep&, const GuideStep&) = default;
};

}  // namespace doziv
