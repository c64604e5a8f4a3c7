#pragma once
#include "Utilities/Storage/ActiveRecordingMarker.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

// The active-recording marker and the registry of unfinished takes, in the state folder
// "DozivRuvozodu" of the user's data folder. Every operation runs under one process-wide recursive
// lock; files are replaced only by atomic writes.
namespace ActiveRecordingMarkerStore {

inline constexpr const char* featureFlagKey = "enableInterruptedRecordingRecovery";

bool write(const ActiveRecordingMarker& marker);
std::optional<ActiveRecordingMarker> read();
void clear(const std::optional<std::string>& expectedSessionID);
std::optional<ActiveRecordingMarker> detectInterruptedRecording(uint64_t minBytes);
void registerUnfinished(const ActiveRecordingMarker& marker);
std::vector<ActiveRecordingMarker> unfinishedRecordings();
void resolveUnfinished(const RecordingProjectStorage::Reference& reference,
                       const std::optional<std::string>& sessionID);
bool isEnabled();

std::filesystem::path storageDirectory();
std::filesystem::path markerURL();
std::filesystem::path registryURL();
// Tests point the state folder at a private one; nullopt restores the user's.
void setStorageDirectoryOverride(std::optional<std::filesystem::path> directory);

}  // namespace ActiveRecordingMarkerStore
}  // namespace doziv
