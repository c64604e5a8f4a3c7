// References and the access checks every feature runs before it touches a recording's files.
#include "Utilities/FileSystem.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "Utilities/Storage/StoragePaths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

namespace doziv::RecordingProjectStorage {
namespace {
[[noreturn]] void fail(StorageErrorCode code) {
    throw StorageError(code);
}
}  // namespace

Reference Reference::from(const Project& project) {
    return Reference{project.manifest.id, project.directory.string(), project.manifest.masterFileName,
                     project.locationIdentity};
}

Project Reference::validate() const {
    const Path folder(directoryPath);
    if (!locationIdentity) fail(StorageErrorCode::identityChanged);
    locationIdentity->validate(folder);
    auto project = load(folder);
    if (project.manifest.id != id || project.manifest.masterFileName != masterFileName) {
        fail(StorageErrorCode::identityChanged);
    }
    return project;
}

Json Reference::toJson() const {
    Json object{{"id", id}, {"directoryPath", directoryPath}, {"masterFileName", masterFileName}};
    if (locationIdentity) object["locationIdentity"] = locationIdentity->toJson();
    return object;
}

Reference Reference::fromJson(const Json& object) {
    json::requireObject(object, "projectReference");
    Reference reference;
    reference.id = json::requiredString(object, "id", "projectReference");
    if (!isUuidString(reference.id)) throw JsonError("projectReference.id: expected a UUID");
    std::transform(reference.id.begin(), reference.id.end(), reference.id.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    reference.directoryPath = json::requiredString(object, "directoryPath", "projectReference");
    reference.masterFileName = json::requiredString(object, "masterFileName", "projectReference");
    if (auto found = object.find("locationIdentity"); found != object.end() && !found->is_null()) {
        reference.locationIdentity = LocationIdentity::fromJson(*found);
    }
    return reference;
}

std::optional<Reference> referenceFor(const Path& file) {
    auto project = projectContaining(file);
    if (!project) return std::nullopt;
    auto reference = Reference::from(*project);
    reference.validate();
    return reference;
}

void validateAccess(const Path& url, const std::optional<Reference>& expected) {
    if (!storagepaths::isFileURL(url)) fail(StorageErrorCode::invalidDescriptor);
    if (expected) {
        const auto expectedProject = expected->validate();
        const auto containing = projectContaining(url);
        if (!containing || containing->directory != expectedProject.directory ||
            containing->manifest.id != expectedProject.manifest.id) {
            fail(StorageErrorCode::identityChanged);
        }
    } else {
        projectContaining(url);
    }
    auto info = fs::lstatPath(storagepaths::standardized(url));
    if (info && !S_ISREG(info->st_mode)) fail(StorageErrorCode::invalidDescriptor);
}

void validateQueuedAccess(const Path& url, const std::optional<Reference>& expected) {
    if (!expected && projectContaining(url)) fail(StorageErrorCode::identityChanged);
    validateAccess(url, expected);
}

void validateNewOutput(const Path& url) {
    validateAccess(url);
    const auto path = storagepaths::standardized(url);
    if (!isDirectory(path.parent_path())) fail(StorageErrorCode::unavailableLocation);
    if (entryExists(path)) fail(StorageErrorCode::occupied);
}

void promoteTemporaryFile(const Path& temporaryURL, const Path& destination) {
    validateAccess(destination);
    if (!storagepaths::isFileURL(temporaryURL) || !storagepaths::isFileURL(destination)) {
        fail(StorageErrorCode::invalidDescriptor);
    }
    const auto source = storagepaths::standardized(temporaryURL);
    const auto target = storagepaths::standardized(destination);
    const bool valid = source != target && source.parent_path() == target.parent_path() &&
                       isRegularFile(source) && isDirectory(target.parent_path()) &&
                       (!entryExists(target) || isRegularFile(target));
    if (!valid) fail(StorageErrorCode::invalidDescriptor);
    if (std::rename(source.c_str(), target.c_str()) != 0) throw FileSystemError("rename", target, errno);
}

}  // namespace doziv::RecordingProjectStorage
