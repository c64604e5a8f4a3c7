#include "Utilities/Storage/RecordingProjectStorage.h"

#include "Utilities/FileSystem.h"
#include "Utilities/Storage/RecordingLocationPolicy.h"
#include "Utilities/Storage/StoragePaths.h"
#include "Utilities/Storage/VolumeFacts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <regex>
#include <sstream>

namespace doziv::RecordingProjectStorage {
namespace {

const char* describe(StorageErrorCode code) {
    switch (code) {
        case StorageErrorCode::unsupportedVersion:
            return "This recording requires a newer version of Doziv. Its files have been kept.";
        case StorageErrorCode::unavailableLocation:
            return "The recording location is unavailable or cannot be written. Reconnect the drive or "
                   "choose an "
                   "available folder.";
        case StorageErrorCode::invalidDescriptor:
            return "This recording's information is missing or damaged. Its files have been kept.";
        case StorageErrorCode::identityChanged:
            return "The recording's files have moved or changed. Reopen the recording before continuing.";
        case StorageErrorCode::occupied:
            return "A file already exists at the recording destination. It has not been replaced.";
        case StorageErrorCode::busy:
            return "This recording is in use. Finish its current operation before moving it to Trash.";
        case StorageErrorCode::cannotReserve:
            return "A recording folder could not be created. Please choose another save location.";
    }
    return "";
}

[[noreturn]] void fail(StorageErrorCode code) {
    throw StorageError(code);
}

std::recursive_mutex& manifestLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::mutex& hiddenListLock() {
    static std::mutex lock;
    return lock;
}

std::string upperUuid(const std::string& text, std::string_view path) {
    if (!isUuidString(text)) throw JsonError(std::string(path) + ": expected a UUID");
    std::string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return upper;
}

std::string formatLocalStamp(Date now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char buffer[64];
    std::strftime(buffer, sizeof(buffer), "%Y-%m-%d_%H-%M-%S", &local);
    return buffer;
}

void writeInitialManifest(const Project& project) {
    if (entryExists(project.manifestURL())) fail(StorageErrorCode::occupied);
    fs::writeFileAtomically(project.manifestURL(), project.manifest.encoded());
}

std::vector<std::string> hiddenNames(const Path& listFile) {
    std::vector<std::string> names;
    if (!entryExists(listFile)) return names;
    std::istringstream lines(fs::readFile(listFile));
    for (std::string line; std::getline(lines, line);) names.push_back(line);
    return names;
}

}  // namespace

StorageError::StorageError(StorageErrorCode code) : TypedError(code, describe(code)) {}
StorageError::StorageError(StorageErrorCode code, int64_t version)
    : TypedError(code, describe(code)), version_(version) {}
StorageError::StorageError(StorageErrorCode code, const std::string& description)
    : TypedError(code, description) {}
StorageError StorageError::busyRenaming() {
    return StorageError(StorageErrorCode::busy,
                        "This recording is in use. Finish its current operation before renaming it.");
}
StorageError StorageError::unsupportedVersion(int64_t version) {
    return StorageError(StorageErrorCode::unsupportedVersion, version);
}

// MARK: LocationIdentity

LocationIdentity LocationIdentity::fromDirectory(const Path& directory) {
    if (!storagepaths::isFileURL(directory)) fail(StorageErrorCode::unavailableLocation);
    const auto path = storagepaths::standardized(directory);
    auto info = fs::lstatPath(path);
    if (!info || !S_ISDIR(info->st_mode)) fail(StorageErrorCode::unavailableLocation);
    if (storagepaths::resolvingSymlinks(path) != path) fail(StorageErrorCode::unavailableLocation);
    auto volume = volume::volumeID(path);
    if (!volume) throw FileSystemError("statfs", path, errno);
    if (volume->empty()) fail(StorageErrorCode::unavailableLocation);
    return LocationIdentity{*volume, static_cast<uint64_t>(info->st_ino)};
}

void LocationIdentity::validate(const Path& directory) const {
    if (fromDirectory(directory) != *this) fail(StorageErrorCode::identityChanged);
}

Json LocationIdentity::toJson() const {
    return Json{{"volumeID", volumeID}, {"fileID", fileID}};
}

LocationIdentity LocationIdentity::fromJson(const Json& object) {
    json::requireObject(object, "locationIdentity");
    return LocationIdentity{json::requiredString(object, "volumeID", "locationIdentity"),
                            json::requiredUInt(object, "fileID", "locationIdentity")};
}

// MARK: Raw values

std::string_view rawValue(CaptureState state) {
    switch (state) {
        case CaptureState::reserved:
            return "reserved";
        case CaptureState::recording:
            return "recording";
        case CaptureState::ready:
            return "ready";
        case CaptureState::recoveryRequired:
            return "recoveryRequired";
    }
    return "";
}

std::string_view rawValue(ExportPolicy policy) {
    switch (policy) {
        case ExportPolicy::screenEditableV1:
            return "screenEditableV1";
        case ExportPolicy::screenDirectV1:
            return "screenDirectV1";
        case ExportPolicy::cameraExemptV1:
            return "cameraExemptV1";
    }
    return "";
}

template <>
std::optional<CaptureState> fromRawValue<CaptureState>(std::string_view text) {
    for (auto state : {CaptureState::reserved, CaptureState::recording, CaptureState::ready,
                       CaptureState::recoveryRequired}) {
        if (rawValue(state) == text) return state;
    }
    return std::nullopt;
}

template <>
std::optional<ExportPolicy> fromRawValue<ExportPolicy>(std::string_view text) {
    for (auto policy :
         {ExportPolicy::screenEditableV1, ExportPolicy::screenDirectV1, ExportPolicy::cameraExemptV1}) {
        if (rawValue(policy) == text) return policy;
    }
    return std::nullopt;
}

bool isScreenRecording(ExportPolicy policy) {
    return policy != ExportPolicy::cameraExemptV1;
}
bool expectsEditingSidecar(ExportPolicy policy) {
    return policy == ExportPolicy::screenEditableV1;
}

// MARK: Manifest

Manifest Manifest::make(std::string id, Date createdAt, std::string masterFileName, CaptureState state,
                        std::optional<std::string> title, std::optional<ExportPolicy> exportPolicy) {
    Manifest manifest;
    manifest.id = std::move(id);
    manifest.createdAt = createdAt;
    manifest.masterFileName = std::move(masterFileName);
    manifest.state = state;
    manifest.title = std::move(title);
    manifest.exportPolicy = exportPolicy;
    return manifest;
}

Json Manifest::toJson() const {
    Json object = Json::object();
    object["layoutVersion"] = layoutVersion;
    object["id"] = id;
    object["createdAt"] = json::toReferenceSeconds(createdAt);
    object["masterFileName"] = masterFileName;
    object["state"] = std::string(rawValue(state));
    if (title) object["title"] = *title;
    if (containerIdentity) object["containerIdentity"] = containerIdentity->toJson();
    if (exportPolicy) object["exportPolicy"] = std::string(rawValue(*exportPolicy));
    return object;
}

std::string Manifest::encoded() const {
    return json::dumpEscapingSlashes(toJson());
}

Manifest Manifest::fromJson(const Json& object) {
    json::requireObject(object, "manifest");
    Manifest manifest;
    manifest.layoutVersion = json::requiredInt(object, "layoutVersion", "manifest");
    manifest.id = upperUuid(json::requiredString(object, "id", "manifest"), "manifest.id");
    manifest.createdAt = json::fromReferenceSeconds(json::requiredDouble(object, "createdAt", "manifest"));
    manifest.masterFileName = json::requiredString(object, "masterFileName", "manifest");
    auto state = fromRawValue<CaptureState>(json::requiredString(object, "state", "manifest"));
    if (!state) throw JsonError("manifest.state: unknown value");
    manifest.state = *state;
    manifest.title = json::optionalString(object, "title", "manifest");
    if (auto found = object.find("containerIdentity"); found != object.end() && !found->is_null()) {
        manifest.containerIdentity = LocationIdentity::fromJson(*found);
    }
    if (auto policy = json::optionalString(object, "exportPolicy", "manifest")) {
        manifest.exportPolicy = fromRawValue<ExportPolicy>(*policy);
        if (!manifest.exportPolicy) throw JsonError("manifest.exportPolicy: unknown value");
    }
    return manifest;
}

// MARK: Names and file tests

bool isSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool hasAllowedMasterExtension(std::string_view name) {
    std::string extension = Path(std::string(name)).extension().string();
    if (extension.empty()) return false;
    extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension == "mp4" || extension == "mov" || extension == "m4v";
}

bool isDirectory(const Path& url) {
    auto info = fs::lstatPath(url);
    return info && S_ISDIR(info->st_mode);
}

bool isRegularFile(const Path& url) {
    auto info = fs::lstatPath(url);
    return info && S_ISREG(info->st_mode);
}

bool entryExists(const Path& url) {
    return fs::lstatPath(url).has_value();
}

bool looksLikeRecordingDirectory(const Path& url) {
    static const std::regex pattern(R"(^.+_\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}_[A-Fa-f0-9]{8}$)");
    return std::regex_match(storagepaths::standardized(url).filename().string(), pattern);
}

bool isHidden(const Path& url) {
    const auto path = storagepaths::standardized(url);
    const auto name = path.filename().string();
    if (!name.empty() && name[0] == '.') return true;
    std::lock_guard lock(hiddenListLock());
    const auto names = hiddenNames(path.parent_path() / ".hidden");
    return std::find(names.begin(), names.end(), name) != names.end();
}

void hideDirectory(const Path& url) {
    const auto path = storagepaths::standardized(url);
    const auto name = path.filename().string();
    if (!isSafeFileName(name) || name.find('\n') != std::string::npos)
        fail(StorageErrorCode::invalidDescriptor);
    std::lock_guard lock(hiddenListLock());
    const auto listFile = path.parent_path() / ".hidden";
    auto names = hiddenNames(listFile);
    if (std::find(names.begin(), names.end(), name) != names.end()) return;
    names.push_back(name);
    std::string contents;
    for (const auto& entry : names) contents += entry + "\n";
    fs::writeFileAtomically(listFile, contents, 0644);
}

// MARK: Reserve, load, look up

Project reserve(const Path& root, const std::string& prefix, Date now,
                const std::function<std::string()>& makeID,
                const std::optional<LocationIdentity>& expectedRootIdentity,
                std::optional<ExportPolicy> exportPolicy, const HideAction& hide) {
    if (!storagepaths::isFileURL(root) || !isSafeFileName(prefix))
        fail(StorageErrorCode::unavailableLocation);
    const auto rootPath = storagepaths::resolvingSymlinks(storagepaths::standardized(root));
    if (!isDirectory(rootPath) || ::access(rootPath.c_str(), W_OK) != 0)
        fail(StorageErrorCode::unavailableLocation);
    RecordingLocationPolicy::validateDirectory(rootPath);

    const LocationIdentity rootIdentity =
        expectedRootIdentity ? *expectedRootIdentity : LocationIdentity::fromDirectory(rootPath);
    rootIdentity.validate(rootPath);

    const std::string baseName = prefix + "_" + formatLocalStamp(now);
    for (int attempt = 0; attempt < 16; ++attempt) {
        rootIdentity.validate(rootPath);
        std::string id = makeID ? makeID() : makeUuidString();
        if (!isUuidString(id)) fail(StorageErrorCode::invalidDescriptor);
        std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::toupper(c); });
        const auto folder = rootPath / (baseName + "_" + id.substr(0, 8));
        if (::mkdir(folder.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            fail(StorageErrorCode::unavailableLocation);
        }
        try {
            const auto folderIdentity = LocationIdentity::fromDirectory(folder);
            // Dates live on disk as double seconds; keep the value the file will give back.
            const Date storedNow = json::fromReferenceSeconds(json::toReferenceSeconds(now));
            Manifest manifest = Manifest::make(id, storedNow, baseName + ".mp4", CaptureState::reserved,
                                               std::nullopt, exportPolicy);
            manifest.containerIdentity = folderIdentity;
            Project project{folder, manifest, folderIdentity};

            rootIdentity.validate(rootPath);
            writeInitialManifest(project);
            if (exportPolicy && isScreenRecording(*exportPolicy)) {
                try {
                    if (hide)
                        hide(folder);
                    else
                        hideDirectory(folder);
                } catch (...) {
                    // A visible screen-recording folder is harmless; the reservation stands.
                }
            }
            rootIdentity.validate(rootPath);
            return project;
        } catch (...) {
            // Only an empty folder goes; one that holds its manifest is left for settlement.
            ::rmdir(folder.c_str());
            throw;
        }
    }
    fail(StorageErrorCode::cannotReserve);
}

Project load(const Path& directory) {
    RecordingLocationPolicy::validateDirectory(directory);
    if (!storagepaths::isFileURL(directory)) fail(StorageErrorCode::invalidDescriptor);
    const auto folder = storagepaths::standardized(directory);
    if (!isDirectory(folder) || storagepaths::resolvingSymlinks(folder) != folder) {
        fail(StorageErrorCode::invalidDescriptor);
    }
    const auto manifestPath = folder / std::string(manifestName);
    if (!isRegularFile(manifestPath)) fail(StorageErrorCode::invalidDescriptor);

    Manifest manifest;
    try {
        manifest = Manifest::fromJson(json::parse(fs::readFile(manifestPath)));
    } catch (const std::exception&) {
        fail(StorageErrorCode::invalidDescriptor);
    }
    if (manifest.layoutVersion != 1) throw StorageError::unsupportedVersion(manifest.layoutVersion);
    if (!isSafeFileName(manifest.masterFileName) || !hasAllowedMasterExtension(manifest.masterFileName)) {
        fail(StorageErrorCode::invalidDescriptor);
    }
    const auto identity = LocationIdentity::fromDirectory(folder);
    if (!manifest.containerIdentity || *manifest.containerIdentity != identity) {
        fail(StorageErrorCode::identityChanged);
    }
    const auto master = folder / manifest.masterFileName;
    if (entryExists(master) && !isRegularFile(master)) fail(StorageErrorCode::invalidDescriptor);
    return Project{folder, manifest, identity};
}

std::optional<Project> projectContaining(const Path& file) {
    if (!storagepaths::isFileURL(file)) fail(StorageErrorCode::invalidDescriptor);
    const auto path = storagepaths::standardized(file);
    const auto parent = path.parent_path();
    Path candidate = parent;
    if (parent.filename() == "GuideImages" && parent.parent_path().filename() == "Assets") {
        candidate = parent.parent_path().parent_path();
    } else if (parent.filename() == "Recovering") {
        candidate = parent.parent_path();
    }
    if (!entryExists(candidate / std::string(manifestName))) {
        if (looksLikeRecordingDirectory(candidate)) fail(StorageErrorCode::invalidDescriptor);
        return std::nullopt;
    }
    auto project = load(candidate);
    if (storagepaths::resolvingSymlinks(path) != path) fail(StorageErrorCode::invalidDescriptor);
    return project;
}

std::optional<Project> projectForMaster(const Path& masterURL) {
    auto project = projectContaining(masterURL);
    if (!project) return std::nullopt;
    if (project->masterURL() != storagepaths::standardized(masterURL))
        fail(StorageErrorCode::identityChanged);
    return project;
}

Project update(const Project& project, const std::function<void(Manifest&)>& mutation) {
    std::lock_guard lock(manifestLock());
    project.locationIdentity.validate(project.directory);
    const auto loaded = load(project.directory);
    if (loaded.manifest.id != project.manifest.id) fail(StorageErrorCode::identityChanged);

    Manifest changed = loaded.manifest;
    if (mutation) mutation(changed);
    const bool keepsInvariants = changed.id == project.manifest.id && changed.layoutVersion == 1 &&
                                 changed.exportPolicy == loaded.manifest.exportPolicy &&
                                 changed.containerIdentity == project.locationIdentity &&
                                 isSafeFileName(changed.masterFileName) &&
                                 hasAllowedMasterExtension(changed.masterFileName);
    if (!keepsInvariants) fail(StorageErrorCode::invalidDescriptor);

    fs::writeFileAtomically(project.manifestURL(), changed.encoded());
    return Project{project.directory, changed, project.locationIdentity};
}

void mark(CaptureState state, const Path& masterURL) {
    auto project = projectForMaster(masterURL);
    if (!project) return;
    update(*project, [state](Manifest& manifest) { manifest.state = state; });
}

std::string zoomSidecarName(const std::string& masterFileName) {
    return Path(masterFileName).stem().string() + ".doziv-zoom.json";
}

}  // namespace doziv::RecordingProjectStorage
