#include "ZoomTimeline/ZoomLanguageVersion.h"

#include "Utilities/Log.h"
#include "ZoomTimeline/ZoomContainedFile.h"
#include "ZoomTimeline/ZoomJsonSupport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <system_error>

namespace doziv {

namespace {

using zoomjson::putOptional;

constexpr std::string_view kZoomedSuffix = "-zoomed";
constexpr std::string_view kZoomedFileSuffix = "-zoomed.mp4";
constexpr std::string_view kDubFileSuffix = "-dub.m4a";

std::string lowercase(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string masterBase(const std::filesystem::path& master) {
    return master.stem().string();
}

std::string plainLanguage(std::string_view languageId) {
    std::string id = ZoomLanguageVersion::normalizedLanguageId(languageId);
    if (!ZoomContainedFile::isPlainName(id))
        throw ZoomLanguageFileNameError(
            fmt::format("The language \"{}\" cannot name a file beside the recording.", languageId));
    return id;
}

std::string checkedName(std::string name) {
    if (!ZoomContainedFile::isPlainName(name))
        throw ZoomLanguageFileNameError(fmt::format("\"{}\" cannot name a file beside the recording.", name));
    return name;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    return names;
}

std::optional<ZoomCaptionTrack> optionalTrack(const Json& object, std::string_view key,
                                              std::string_view path) {
    const Json* value = zoomjson::member(object, key);
    if (!value) return std::nullopt;
    return ZoomCaptionTrack::fromJson(*value, zoomjson::joinPath(path, key));
}

}  // namespace

ZoomLanguageVersion ZoomLanguageVersion::make(std::string_view languageId) {
    ZoomLanguageVersion version;
    version.languageId = normalizedLanguageId(languageId);
    return version;
}

const std::set<std::string>& ZoomLanguageVersion::knownLanguageIds() {
    static const std::set<std::string> ids{"en", "es", "fr", "de", "pt", "it", "nl", "zh", "ja", "ko",  "ru",
                                           "pl", "tr", "sv", "id", "hi", "vi", "uk", "cs", "ro", "da",  "fi",
                                           "no", "el", "hu", "ca", "ms", "th", "ar", "he", "fa", "und", "bn",
                                           "ta", "te", "ur", "gu", "mr", "kn", "ml", "pa", "tl", "sw",  "sr",
                                           "sk", "sl", "hr", "bg", "et", "lv", "lt", "kk", "az", "af"};
    return ids;
}

std::string ZoomLanguageVersion::normalizedLanguageId(std::string_view languageId) {
    const std::string text = lowercase(trimmedCaptionText(languageId));
    if (text.empty()) return "und";
    size_t begin = 0;
    while (begin < text.size() && text[begin] == '-') ++begin;
    if (begin == text.size()) return text;
    const size_t end = text.find('-', begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

bool ZoomLanguageVersion::hasDubAlignedCaptionTiming() const {
    if (dubCaptionTimingApplied) return *dubCaptionTimingApplied;
    return lastDubbedAt.has_value() || dubSourceFingerprint.has_value();
}

std::string ZoomLanguageVersion::versionedZoomedFileName(std::string_view base, std::string_view languageId) {
    return checkedName(fmt::format("{}-{}{}", base, plainLanguage(languageId), kZoomedFileSuffix));
}

std::string ZoomLanguageVersion::dubAudioFileNameFor(std::string_view base, std::string_view languageId) {
    return checkedName(fmt::format("{}-{}{}", base, plainLanguage(languageId), kDubFileSuffix));
}

ZoomLanguageVersion::Path ZoomLanguageVersion::versionedZoomedURL(const Path& master,
                                                                  std::string_view languageId) {
    return master.parent_path() / versionedZoomedFileName(masterBase(master), languageId);
}

ZoomLanguageVersion::Path ZoomLanguageVersion::dubAudioURL(const Path& master, std::string_view languageId) {
    return master.parent_path() / dubAudioFileNameFor(masterBase(master), languageId);
}

ZoomLanguageVersion::Path ZoomLanguageVersion::unversionedZoomedURL(const Path& master) {
    return master.parent_path() / (masterBase(master) + std::string(kZoomedFileSuffix));
}

ZoomLanguageVersion::Path ZoomLanguageVersion::generatedDubAudioURL(const Path& master,
                                                                    std::string_view languageId,
                                                                    std::string_view generation) {
    std::string upper(generation);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (!isUuidString(upper)) throw ZoomLanguageFileNameError("A generated dub needs a UUID.");
    return master.parent_path() / checkedName(fmt::format("{}-{}-{}{}", masterBase(master),
                                                          plainLanguage(languageId), upper, kDubFileSuffix));
}

std::optional<ZoomLanguageVersion::Path> ZoomLanguageVersion::referencedDubAudioURL(
    const Path& master, const ZoomLanguageVersion& version) {
    if (!version.dubAudioFileName || version.dubAudioFileName->empty()) return std::nullopt;
    if (!ZoomContainedFile::isPlainName(*version.dubAudioFileName)) {
        logWarning("ZoomLanguageVersion",
                   "the {} dub is not a plain file name beside the recording and is not used",
                   version.languageId);
        return std::nullopt;
    }
    return master.parent_path() / *version.dubAudioFileName;
}

std::optional<std::pair<std::string, std::string>> ZoomLanguageVersion::parseVersionedZoomedBaseName(
    std::string_view name) {
    if (!endsWith(name, kZoomedSuffix)) return std::nullopt;
    name.remove_suffix(kZoomedSuffix.size());
    const size_t dash = name.rfind('-');
    if (dash == std::string_view::npos || dash == 0) return std::nullopt;
    const std::string_view language = name.substr(dash + 1);
    const std::string normalized = normalizedLanguageId(language);
    if (lowercase(language) != normalized || !knownLanguageIds().count(normalized)) return std::nullopt;
    return std::pair{std::string(name.substr(0, dash)), normalized};
}

bool ZoomLanguageVersion::isUnversionedZoomedBaseName(std::string_view name) {
    return endsWith(name, kZoomedSuffix) && !parseVersionedZoomedBaseName(name);
}

bool ZoomLanguageVersion::isZoomedExport(const Path& file, const Path& master) {
    std::error_code error;
    const auto fileFolder = std::filesystem::weakly_canonical(file.parent_path(), error);
    if (error) return false;
    const auto masterFolder = std::filesystem::weakly_canonical(master.parent_path(), error);
    if (error || fileFolder != masterFolder) return false;
    const std::string stem = file.stem().string();
    const std::string base = masterBase(master);
    if (stem == base + std::string(kZoomedSuffix)) return true;
    const auto parsed = parseVersionedZoomedBaseName(stem);
    return parsed && parsed->first == base;
}

std::vector<ZoomLanguageVersion::Path> ZoomLanguageVersion::languageVersionZoomedURLs(const Path& master) {
    const std::string prefix = masterBase(master) + "-";
    std::vector<Path> urls;
    for (const auto& name : namesIn(master.parent_path())) {
        if (name.size() < prefix.size() + kZoomedFileSuffix.size() ||
            name.compare(0, prefix.size(), prefix) != 0 || !endsWith(name, kZoomedFileSuffix))
            continue;
        const std::string middle =
            name.substr(prefix.size(), name.size() - prefix.size() - kZoomedFileSuffix.size());
        if (parseVersionedZoomedBaseName(prefix + middle + std::string(kZoomedSuffix)))
            urls.push_back(master.parent_path() / name);
    }
    return urls;
}

std::vector<ZoomLanguageVersion::Path> ZoomLanguageVersion::languageVersionDubURLs(const Path& master) {
    const std::string prefix = masterBase(master) + "-";
    std::vector<Path> urls;
    for (const auto& name : namesIn(master.parent_path())) {
        if (name.size() < prefix.size() + kDubFileSuffix.size() ||
            name.compare(0, prefix.size(), prefix) != 0 || !endsWith(name, kDubFileSuffix))
            continue;
        const std::string middle =
            name.substr(prefix.size(), name.size() - prefix.size() - kDubFileSuffix.size());
        std::vector<std::string> pieces;
        const size_t dash = middle.find('-');
        for (auto piece :
             {middle.substr(0, dash), dash == std::string::npos ? std::string() : middle.substr(dash + 1)})
            if (!piece.empty()) pieces.push_back(piece);
        if (pieces.empty()) continue;
        const std::string normalized = normalizedLanguageId(pieces[0]);
        if (normalized == "und" || !knownLanguageIds().count(normalized) ||
            normalized != lowercase(pieces[0]))
            continue;
        if (pieces.size() > 1 && !isUuidString(pieces[1])) continue;
        urls.push_back(master.parent_path() / name);
    }
    return urls;
}

Json ZoomLanguageVersion::toJson() const {
    Json object{{"languageId", languageId}};
    if (captions) object["captions"] = captions->toJson();
    putOptional(object, "renderFileName", renderFileName);
    putOptional(object, "shareVideoId", shareVideoId);
    zoomjson::putDate(object, "lastEditedAt", lastEditedAt);
    zoomjson::putDate(object, "lastRenderedAt", lastRenderedAt);
    putOptional(object, "voiceId", voiceId);
    putOptional(object, "dubAudioFileName", dubAudioFileName);
    zoomjson::putDate(object, "lastDubbedAt", lastDubbedAt);
    putOptional(object, "dubSourceFingerprint", dubSourceFingerprint);
    putOptional(object, "dubSourceFingerprintBeforeExportTrim", dubSourceFingerprintBeforeExportTrim);
    putOptional(object, "dubCaptionTimingApplied", dubCaptionTimingApplied);
    if (translationSnapshot) object["translationSnapshot"] = translationSnapshot->toJson();
    putOptional(object, "pendingDubVoiceId", pendingDubVoiceId);
    putOptional(object, "dubFitUnfitCueIDs", dubFitUnfitCueIDs);
    putOptional(object, "dubFitMaxCharactersByCueID", dubFitMaxCharactersByCueID);
    putOptional(object, "dubFitOverrunSeconds", dubFitOverrunSeconds);
    putOptional(object, "voiceToneId", voiceToneId);
    return object;
}

ZoomLanguageVersion ZoomLanguageVersion::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomLanguageVersion version;
    version.languageId = json::requiredString(value, "languageId", path);
    version.captions = optionalTrack(value, "captions", path);
    version.renderFileName = json::optionalString(value, "renderFileName", path);
    version.shareVideoId = json::optionalString(value, "shareVideoId", path);
    version.lastEditedAt = zoomjson::optionalDate(value, "lastEditedAt", path);
    version.lastRenderedAt = zoomjson::optionalDate(value, "lastRenderedAt", path);
    version.voiceId = json::optionalString(value, "voiceId", path);
    version.dubAudioFileName = json::optionalString(value, "dubAudioFileName", path);
    version.lastDubbedAt = zoomjson::optionalDate(value, "lastDubbedAt", path);
    version.dubSourceFingerprint = json::optionalString(value, "dubSourceFingerprint", path);
    version.dubSourceFingerprintBeforeExportTrim =
        json::optionalString(value, "dubSourceFingerprintBeforeExportTrim", path);
    version.dubCaptionTimingApplied = json::optionalBool(value, "dubCaptionTimingApplied", path);
    version.translationSnapshot = optionalTrack(value, "translationSnapshot", path);
    version.pendingDubVoiceId = json::optionalString(value, "pendingDubVoiceId", path);
    version.dubFitUnfitCueIDs = zoomjson::optionalStringList(value, "dubFitUnfitCueIDs", path);
    if (const Json* map = json::optionalObject(value, "dubFitMaxCharactersByCueID", path)) {
        version.dubFitMaxCharactersByCueID.emplace();
        for (const auto& [cue, count] : map->items())
            version.dubFitMaxCharactersByCueID->emplace(
                cue, json::requiredInt(*map, cue, zoomjson::joinPath(path, "dubFitMaxCharactersByCueID")));
    }
    version.dubFitOverrunSeconds = json::optionalDouble(value, "dubFitOverrunSeconds", path);
    version.voiceToneId = json::optionalString(value, "voiceToneId", path);
    return version;
}

}  // namespace doziv
