#pragma once
#include "Utilities/Error.h"
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomCaptionTrack.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace doziv {

// A per-language file name that would not be a plain name in the master's folder.
class ZoomLanguageFileNameError : public Error {
public:
    using Error::Error;
};

// One language of a recording: its captions, its rendered export and its voice dub, with the names of
// the per-language files that lie beside the master video.
struct ZoomLanguageVersion {
    using Path = std::filesystem::path;
    using Date = json::SystemTime;

    std::string languageId;
    std::optional<ZoomCaptionTrack> captions;
    std::optional<std::string> renderFileName;
    std::optional<std::string> shareVideoId;
    std::optional<Date> lastEditedAt;
    std::optional<Date> lastRenderedAt;
    std::optional<std::string> voiceId;
    std::optional<std::string> dubAudioFileName;
    std::optional<Date> lastDubbedAt;
    std::optional<std::string> dubSourceFingerprint;
    std::optional<std::string> dubSourceFingerprintBeforeExportTrim;
    std::optional<bool> dubCaptionTimingApplied;
    std::optional<ZoomCaptionTrack> translationSnapshot;
    std::optional<std::string> pendingDubVoiceId;
    std::optional<std::vector<std::string>> dubFitUnfitCueIDs;
    std::optional<std::map<std::string, int64_t>> dubFitMaxCharactersByCueID;
    std::optional<double> dubFitOverrunSeconds;
    std::optional<std::string> voiceToneId;

    // A version as the studio makes one: the language id normalised.
    static ZoomLanguageVersion make(std::string_view languageId);
    static const std::set<std::string>& knownLanguageIds();
    // Trimmed, lower case, the part before the first "-"; "und" when nothing is left.
    static std::string normalizedLanguageId(std::string_view languageId);

    bool hasDubAlignedCaptionTiming() const;

    // File names beside a master. A language id whose normalised form is no plain name ("..", a "/")
    // is refused with ZoomLanguageFileNameError instead of naming a file in another folder.
    static std::string versionedZoomedFileName(std::string_view masterBase, std::string_view languageId);
    static std::string dubAudioFileNameFor(std::string_view masterBase, std::string_view languageId);
    static Path versionedZoomedURL(const Path& master, std::string_view languageId);
    static Path dubAudioURL(const Path& master, std::string_view languageId);
    static Path unversionedZoomedURL(const Path& master);
    static Path generatedDubAudioURL(const Path& master, std::string_view languageId,
                                     std::string_view generation);
    // The dub named by a version, in the master's folder. A name that is not a plain name (an absolute
    // path, "..", a "/") is refused: none.
    static std::optional<Path> referencedDubAudioURL(const Path& master, const ZoomLanguageVersion& version);

    // "<base>-<language>-zoomed" with a known language: (base, language).
    static std::optional<std::pair<std::string, std::string>> parseVersionedZoomedBaseName(
        std::string_view name);
    static bool isUnversionedZoomedBaseName(std::string_view name);
    static bool isZoomedExport(const Path& file, const Path& master);
    static std::vector<Path> languageVersionZoomedURLs(const Path& master);
    static std::vector<Path> languageVersionDubURLs(const Path& master);

    Json toJson() const;
    static ZoomLanguageVersion fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomLanguageVersion&, const ZoomLanguageVersion&) = default;
};

}  // namespace doziv
