#include "Utilities/Storage/ActiveRecordingMarkerStore.h"

#include "Utilities/FileSystem.h"
#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>

namespace doziv::ActiveRecordingMarkerStore {
namespace {

namespace storage = RecordingProjectStorage;
using Path = std::filesystem::path;

std::recursive_mutex& storeLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::optional<Path>& directoryOverride() {
    static std::optional<Path> directory;
    return directory;
}

[[noreturn]] void invalidDescriptor() {
    throw storage::StorageError(StorageErrorCode::invalidDescriptor);
}

void persist(const Json& value, const Path& target) {
    const auto parent = target.parent_path();
    if (!fs::lstatPath(parent)) fs::createDirectories(parent, 0700);
    if (!storage::isDirectory(parent)) invalidDescriptor();
    if (storage::entryExists(target) && !storage::isRegularFile(target)) invalidDescriptor();
    fs::writeFileAtomically(target, json::dumpEscapingSlashes(value));
}

std::vector<ActiveRecordingMarker> loadRegistry() {
    const auto url = registryURL();
    if (!fs::lstatPath(url)) return {};
    if (!storage::isRegularFile(url)) invalidDescriptor();
    const auto registry = json::parse(fs::readFile(url));
    json::requireObject(registry, "registry");
    if (json::requiredInt(registry, "version", "registry") != 1) invalidDescriptor();
    auto found = registry.find("entries");
    if (found == registry.end() || !found->is_array()) throw JsonError("registry.entries: expected an array");
    std::vector<ActiveRecordingMarker> entries;
    for (const auto& entry : *found) {
        auto marker = ActiveRecordingMarker::fromJson(entry);
        if (!marker.projectReference || !marker.sessionID) invalidDescriptor();
        entries.push_back(std::move(marker));
    }
    return entries;
}

void persistRegistry(const std::vector<ActiveRecordingMarker>& entries) {
    Json list = Json::array();
    for (const auto& entry : entries) list.push_back(entry.toJson());
    persist(Json{{"version", 1}, {"entries", list}}, registryURL());
}

// A registry this version cannot read must not block every later recording: it is kept beside the
// original name for a newer version (or a person) to look at, and registration starts afresh.
std::vector<ActiveRecordingMarker> loadRegistryForUpdate() {
    try {
        return loadRegistry();
    } catch (const std::exception& error) {
        const auto url = registryURL();
        const auto stamp = json::toIso8601(std::chrono::system_clock::now());
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto aside = url;
            aside += ".unreadable-" + stamp + (attempt ? "-" + std::to_string(attempt) : "");
            if (::renameat2(AT_FDCWD, url.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
                logWarning("ActiveRecordingMarker", "Moved unreadable recovery registry aside to {}: {}",
                           aside.filename().string(), error.what());
                return {};
            }
            if (errno != EEXIST) break;
        }
        throw;
    }
}

std::string describe(const std::exception& error) {
    if (auto typed = dynamic_cast<const Error*>(&error)) return typed->description();
    return error.what();
}

}  // namespace

void setStorageDirectoryOverride(std::optional<Path> directory) {
    std::lock_guard lock(storeLock());
    directoryOverride() = std::move(directory);
}

Path storageDirectory() {
    std::lock_guard lock(storeLock());
    if (directoryOverride()) return *directoryOverride();
    return fs::dataHome() / "DozivRuvozodu";
}

Path markerURL() {
    return storageDirectory() / "active-recording.json";
}
Path registryURL() {
    return storageDirectory() / "unfinished-recordings.json";
}

bool isEnabled() {
    std::lock_guard lock(storeLock());
    return UserDefaults::standard().isEnabledUnlessFalse(featureFlagKey);
}

bool write(const ActiveRecordingMarker& marker) {
    std::lock_guard lock(storeLock());
    try {
        marker.validateProject();
        if (marker.projectReference) registerUnfinished(marker);
        if (!isEnabled()) return true;
        persist(marker.toJson(), markerURL());
        return true;
    } catch (const std::exception& error) {
        logError("ActiveRecordingMarker", "Could not persist recording recovery information: {}",
                 describe(error));
        return false;
    }
}

std::optional<ActiveRecordingMarker> read() {
    std::lock_guard lock(storeLock());
    try {
        const auto url = markerURL();
        if (!storage::isRegularFile(url)) return std::nullopt;
        return ActiveRecordingMarker::fromJson(json::parse(fs::readFile(url)));
    } catch (...) {
        return std::nullopt;
    }
}

void clear(const std::optional<std::string>& expectedSessionID) {
    std::lock_guard lock(storeLock());
    if (expectedSessionID) {
        auto stored = read();
        if (!stored || !stored->sessionID || *stored->sessionID != *expectedSessionID) return;
    }
    const auto url = markerURL();
    if (storage::isRegularFile(url)) {
        std::error_code ignored;
        std::filesystem::remove(url, ignored);
    }
}

std::optional<ActiveRecordingMarker> detectInterruptedRecording(uint64_t minBytes) {
    std::lock_guard lock(storeLock());
    if (!isEnabled()) return std::nullopt;
    auto marker = read();
    if (!marker) return std::nullopt;
    try {
        marker->validateProject();
    } catch (...) {
        return std::nullopt;
    }
    auto info = fs::lstatPath(marker->outputPath);
    const uint64_t size = info ? static_cast<uint64_t>(info->st_size) : 0;
    if (info && S_ISREG(info->st_mode) && size >= minBytes) return marker;
    if (!marker->projectReference) clear(marker->sessionID);
    return std::nullopt;
}

void registerUnfinished(const ActiveRecordingMarker& marker) {
    std::lock_guard lock(storeLock());
    if (!marker.projectReference || !marker.sessionID) invalidDescriptor();
    marker.validateProject();
    auto entries = loadRegistryForUpdate();
    std::erase_if(entries, [&](const ActiveRecordingMarker& entry) {
        return entry.projectReference == marker.projectReference && entry.sessionID == marker.sessionID;
    });
    entries.push_back(marker);
    persistRegistry(entries);
}

std::vector<ActiveRecordingMarker> unfinishedRecordings() {
    std::lock_guard lock(storeLock());
    return loadRegistry();
}

void resolveUnfinished(const storage::Reference& reference, const std::optional<std::string>& sessionID) {
    std::lock_guard lock(storeLock());
    auto entries = loadRegistry();
    const auto before = entries.size();
    std::erase_if(entries, [&](const ActiveRecordingMarker& entry) {
        return entry.projectReference == reference && (!sessionID || entry.sessionID == sessionID);
    });
    if (entries.size() != before) persistRegistry(entries);
}

}  // namespace doziv::ActiveRecordingMarkerStore
