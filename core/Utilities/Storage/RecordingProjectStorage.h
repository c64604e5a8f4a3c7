#pragma once
#include "Utilities/Error.h"
#include "Utilities/Json.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

enum class StorageErrorCode {
    unsupportedVersion,
    unavailableLocation,
    invalidDescriptor,
    identityChanged,
    occupied,
    busy,
    cannotReserve,
};

// The on-disk model of a recording: a managed project folder in the recordings folder, marked by its
// manifest "recording.json". Stateless apart from the process-wide manifest lock. Paths stand in for
// file URLs: a relative or empty path is "not a file URL".
namespace RecordingProjectStorage {

using Path = std::filesystem::path;
using Date = json::SystemTime;

inline constexpr std::string_view manifestName = "recording.json";

class StorageError : public TypedError<StorageErrorCode> {
public:
    explicit StorageError(StorageErrorCode code);
    static StorageError unsupportedVersion(int64_t version);
    // busy, worded for a rename refused while the recording is in use.
    static StorageError busyRenaming();
    // The layout version found, for unsupportedVersion.
    int64_t version() const { return version_; }
    bool operator==(const StorageError& other) const {
        return code() == other.code() && version_ == other.version_;
    }

private:
    StorageError(StorageErrorCode code, int64_t version);
    StorageError(StorageErrorCode code, const std::string& description);
    int64_t version_ = 0;
};

// The identity of one folder on disk: the file system id (hex) and the folder's inode. A move within
// the volume keeps it; a copy or a replacement changes it.
struct LocationIdentity {
    std::string volumeID;
    uint64_t fileID = 0;

    // Throws StorageError(unavailableLocation) for a missing folder, a non-folder or a path through a
    // symbolic link; FileSystemError when the file system cannot be queried.
    static LocationIdentity fromDirectory(const Path& directory);
    // Throws identityChanged when the folder at `directory` is no longer this one.
    void validate(const Path& directory) const;

    Json toJson() const;
    static LocationIdentity fromJson(const Json& object);  // throws JsonError
    bool operator==(const LocationIdentity&) const = default;
};

enum class CaptureState { reserved, recording, ready, recoveryRequired };
enum class ExportPolicy { screenEditableV1, screenDirectV1, cameraExemptV1 };

std::string_view rawValue(CaptureState state);
std::string_view rawValue(ExportPolicy policy);
template <typename E>
std::optional<E> fromRawValue(std::string_view text);
template <>
std::optional<CaptureState> fromRawValue<CaptureState>(std::string_view text);
template <>
std::optional<ExportPolicy> fromRawValue<ExportPolicy>(std::string_view text);
bool isScreenRecording(ExportPolicy policy);
bool expectsEditingSidecar(ExportPolicy policy);

struct Manifest {
    int64_t layoutVersion = 1;
    std::string id;  // upper-case UUID text
    Date createdAt;
    std::string masterFileName;
    CaptureState state = CaptureState::reserved;
    std::optional<std::string> title;
    std::optional<LocationIdentity> containerIdentity;
    std::optional<ExportPolicy> exportPolicy;

    static Manifest make(std::string id, Date createdAt, std::string masterFileName, CaptureState state,
                         std::optional<std::string> title, std::optional<ExportPolicy> exportPolicy);
    Json toJson() const;
    // Compact, sorted keys, dates as reference-date seconds.
    std::string encoded() const;
    static Manifest fromJson(const Json& object);  // throws JsonError
    bool operator==(const Manifest&) const = default;
};

struct Project {
    Path directory;
    Manifest manifest;
    LocationIdentity locationIdentity;

    Path manifestURL() const { return directory / std::string(manifestName); }
    Path masterURL() const { return directory / manifest.masterFileName; }
    Path guideImagesDirectory() const { return directory / "Assets" / "GuideImages"; }
    Path recoveryDirectory() const { return directory / "Recovering"; }
    bool operator==(const Project&) const = default;
};

// A recording as addressed across the system: the folder by path, pinned by identity.
struct Reference {
    std::string id;
    std::string directoryPath;
    std::string masterFileName;
    std::optional<LocationIdentity> locationIdentity;

    static Reference from(const Project& project);
    // The project it names, freshly loaded; never re-resolved after a move.
    Project validate() const;

    Json toJson() const;
    static Reference fromJson(const Json& object);  // throws JsonError
    bool operator==(const Reference&) const = default;
};

using HideAction = std::function<void(const Path&)>;

// Folder and manifest.
Project reserve(const Path& root, const std::string& prefix, Date now,
                const std::function<std::string()>& makeID = makeUuidString,
                const std::optional<LocationIdentity>& expectedRootIdentity = std::nullopt,
                std::optional<ExportPolicy> exportPolicy = std::nullopt, const HideAction& hide = nullptr);
Project load(const Path& directory);
std::optional<Project> projectContaining(const Path& file);
std::optional<Project> projectForMaster(const Path& masterURL);
Project update(const Project& project, const std::function<void(Manifest&)>& mutation);
void mark(CaptureState state, const Path& masterURL);

bool isSafeFileName(std::string_view name);
bool hasAllowedMasterExtension(std::string_view name);
bool isDirectory(const Path& url);
bool isRegularFile(const Path& url);
bool entryExists(const Path& url);
bool looksLikeRecordingDirectory(const Path& url);
// The hidden flag: a dot name, or the name listed in the parent folder's ".hidden" file.
bool isHidden(const Path& url);  // throws when ".hidden" exists but cannot be read
void hideDirectory(const Path& url);

// References and access checks.
std::optional<Reference> referenceFor(const Path& file);
void validateAccess(const Path& url, const std::optional<Reference>& expected = std::nullopt);
void validateQueuedAccess(const Path& url, const std::optional<Reference>& expected = std::nullopt);
void validateNewOutput(const Path& url);
void promoteTemporaryFile(const Path& temporaryURL, const Path& destination);

// Settlement of unfinished reservations.
bool holdsOnlyMetadata(const Project& project);
bool discardEmptyReservation(const Project& project);
bool settleUnfinishedProject(const Reference& reference);
// The zoom sidecar of a master name: the name without its extension, then ".doziv-zoom.json".
std::string zoomSidecarName(const std::string& masterFileName);

}  // namespace RecordingProjectStorage
}  // namespace doziv
