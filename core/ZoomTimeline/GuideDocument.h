#pragma once
#include "Utilities/Json.h"
#include "ZoomTimeline/Guide.h"
#include "ZoomTimeline/GuideHostedDeletionTombstone.h"
#include "ZoomTimeline/ZoomStepCaptureContext.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// What a guide step's text depends on of one step marker: the marker's identity, place, appearance,
// naming and captured target. The step track's markers are turned into this where they are checked.
struct GuideMarkerFingerprint {
    std::string id;
    double x = 0;
    double y = 0;
    double appearTime = 0;
    std::optional<std::string> name;
    std::optional<std::string> manualLabel;
    std::optional<bool> skipNumbering;
    std::optional<bool> restartNumberingHere;
    std::optional<ZoomStepCaptureContext> context;
};

// The guides of one recording, kept beside its master as "<name>.doziv-guide.json": compact, sorted
// keys, "/" escaped, whole-second ISO dates, so equal documents are equal bytes.
struct GuideDocument {
    using Path = std::filesystem::path;
    static constexpr int64_t currentSchemaVersion = 1;
    static constexpr int64_t maxSupportedSchemaVersion = 1;
    static constexpr std::string_view sidecarExtension = "doziv-guide.json";

    int64_t schemaVersion = currentSchemaVersion;
    std::vector<Guide> guides;
    std::optional<std::vector<GuideHostedDeletionTombstone>> hostedDeletionTombstones;
    std::optional<json::SystemTime> lastEditedAt;

    static Path sidecarURL(const Path& videoURL);

    // Refuses newer schemas with ZoomTimelineError::unsupportedSchemaVersion.
    static GuideDocument load(const Path& sidecarURL);
    static GuideDocument decode(std::string_view bytes);
    std::string encodedData() const;

    // Both writes hold the "Save guide" lease and the folder's writer lock, and replace the file
    // atomically. writeIfChanged leaves a file that already holds these bytes untouched.
    void write(const Path& sidecarURL) const;
    bool writeIfChanged(const Path& sidecarURL) const;

    // Read-modify-write: under the lease and the folder's writer lock, reads the file as it is now (an
    // empty document when there is none), applies `change` and writes the result when its bytes differ.
    // A writer that bypasses the lock and replaces the file meanwhile is caught by the file's identity and
    // the change is applied again to its content, so a tombstone or a step added by another process is
    // never overwritten with an older copy. Returns the document as saved.
    static GuideDocument update(const Path& sidecarURL, const std::function<void(GuideDocument&)>& change);

    // 16 lowercase hex digits over the marker's fields; texts holding "|" are framed with their lengths
    // so that no two markers can join to the same text.
    static std::string contentHash(const GuideMarkerFingerprint& marker);
    // Marker id to content hash for the step's markers that still exist.
    static std::map<std::string, std::string> sourceHashes(
        const GuideStep& step, const std::vector<GuideMarkerFingerprint>& markers);

    Json toJson() const;
    static GuideDocument fromJson(const Json& value);
    friend bool operator==(const GuideDocument&, const GuideDocument&) = default;
};

}  // namespace doziv
