#include "Utilities/Storage/RecordingLocationPolicy.h"

#include "Utilities/FileSystem.h"
#include "Utilities/Storage/StoragePaths.h"
#include "Utilities/Storage/VolumeFacts.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace doziv::RecordingLocationPolicy {
namespace {

std::atomic<bool> temporaryFileSystemsAccepted{false};

const char* describe(LocationErrorCode code) {
    switch (code) {
        case LocationErrorCode::unavailable:
            return "This recording folder is unavailable. Reconnect the drive or choose a local folder.";
        case LocationErrorCode::network:
            return "Network recording folders are not supported yet. Choose a folder on a local drive "
                   "(ext4, xfs or btrfs).";
        case LocationErrorCode::readOnly:
            return "This recording drive is read-only. Choose a writable local folder.";
        case LocationErrorCode::unsupportedFileSystem:
            return "Recording folders currently require a local file system such as ext4, xfs or btrfs. "
                   "Choose a supported local folder.";
        case LocationErrorCode::cloud:
            return "Cloud-managed or online-only recording folders are not supported yet. Choose a local "
                   "folder outside cloud storage.";
        case LocationErrorCode::unsupportedCapabilities:
            return "This recording drive cannot provide the file safety features required. Choose a folder "
                   "on a local ext4, xfs or btrfs drive.";
    }
    return "";
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The cloud-storage folders of a user library ("Library/CloudStorage", "Library/Mobile Documents"),
// which synchronising clients also use on this platform when a home folder is shared.
bool isKnownCloudPath(const std::filesystem::path& path) {
    std::vector<std::string> components;
    for (const auto& component : path) components.push_back(lowercased(component.string()));
    for (size_t index = 0; index + 1 < components.size(); ++index) {
        if (components[index] == "library" &&
            (components[index + 1] == "cloudstorage" || components[index + 1] == "mobile documents")) {
            return true;
        }
    }
    return false;
}

bool isAcceptedFileSystem(const std::string& name) {
    static const std::set<std::string> accepted = {"ext4", "xfs", "btrfs", "f2fs", "zfs", "overlay"};
    if (accepted.count(name)) return true;
    return name == "tmpfs" && temporaryFileSystemsAccepted.load();
}

void validate(const VolumeFacts& facts) {
    if (!facts.isLocal) throw LocationError(LocationErrorCode::network);
    if (facts.isReadOnly) throw LocationError(LocationErrorCode::readOnly);
    if (facts.isCloud) throw LocationError(LocationErrorCode::cloud);
    if (!isAcceptedFileSystem(facts.fileSystemName))
        throw LocationError(LocationErrorCode::unsupportedFileSystem);
    if (facts.supportsPersistentIDs != true || facts.supportsExclusiveRenaming != true) {
        throw LocationError(LocationErrorCode::unsupportedCapabilities);
    }
}

}  // namespace

LocationError::LocationError(LocationErrorCode code) : TypedError(code, describe(code)) {}

void setAcceptsTemporaryFileSystems(bool accepts) {
    temporaryFileSystemsAccepted = accepts;
}
bool acceptsTemporaryFileSystems() {
    return temporaryFileSystemsAccepted.load();
}

void validateDirectory(const std::filesystem::path& directory) {
    if (!storagepaths::isFileURL(directory)) throw LocationError(LocationErrorCode::unavailable);
    const auto standardized = storagepaths::standardized(directory);
    if (storagepaths::resolvingSymlinks(standardized) != standardized) {
        throw LocationError(LocationErrorCode::unavailable);
    }
    if (isKnownCloudPath(standardized)) throw LocationError(LocationErrorCode::cloud);

    // Every folder on the way up must exist as a folder; one served from user space (a cloud drive
    // mounted through FUSE) makes everything below it cloud-managed.
    auto current = standardized;
    while (true) {
        struct stat info {};
        if (::stat(current.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            throw LocationError(LocationErrorCode::unavailable);
        }
        if (volume::isUserSpaceMount(current)) throw LocationError(LocationErrorCode::cloud);
        if (current == current.root_path()) break;
        auto parent = current.parent_path();
        if (parent.empty() || parent == current) throw LocationError(LocationErrorCode::unavailable);
        current = parent;
    }

    auto facts = volume::readFacts(standardized);
    if (!facts) throw LocationError(LocationErrorCode::unavailable);
    validate(*facts);
}

}  // namespace doziv::RecordingLocationPolicy
