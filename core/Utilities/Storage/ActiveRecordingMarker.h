#pragma once
#include "Utilities/Json.h"
#include "Utilities/Storage/RecordingProjectStorage.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace doziv {

// The record of "active-recording.json" and of each entry of "unfinished-recordings.json".
struct ActiveRecordingMarker {
    std::string outputPath;
    json::SystemTime startedAt;
    bool studioMode = false;
    std::optional<std::string> cameraSidecarPath;
    std::optional<RecordingProjectStorage::Reference> projectReference;
    std::optional<std::string> sessionID;  // upper-case UUID text
    std::optional<int32_t> ownerProcessID;
    std::optional<std::string> captureIntent;

    std::filesystem::path outputURL() const { return outputPath; }
    std::optional<std::filesystem::path> cameraSidecarURL() const;

    // The project the marker belongs to, or nullopt for a recording outside managed storage. Throws
    // the storage errors when the marker no longer points at its project's files.
    std::optional<RecordingProjectStorage::Project> validateProject() const;

    // Sorted keys, ISO 8601 dates without fractions, empty optionals left out.
    Json toJson() const;
    static ActiveRecordingMarker fromJson(const Json& object);  // throws JsonError
    bool operator==(const ActiveRecordingMarker&) const = default;
};

}  // namespace doziv
