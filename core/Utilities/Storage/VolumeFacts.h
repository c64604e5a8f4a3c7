#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace doziv {

// What the storage layer needs to know about the file system a folder lives on. Read by a platform
// back end (statfs on Linux); nullopt when the folder's file system cannot be queried.
struct VolumeFacts {
    std::string fileSystemName;  // "ext4", "xfs", "nfs", "fuse", … ("unknown" when unrecognised)
    std::string volumeID;        // file system id in hex; empty when the file system reports none
    bool isLocal = true;         // false for network file systems
    bool isCloud = false;        // user-space (FUSE) mounts: cloud drives, gvfs, online-only stores
    bool isReadOnly = false;
    std::optional<bool> supportsPersistentIDs;      // inode numbers stay stable while the file exists
    std::optional<bool> supportsExclusiveRenaming;  // rename without replacing (RENAME_NOREPLACE)
};

namespace volume {

std::optional<VolumeFacts> readFacts(const std::filesystem::path& folder);
// The file system id of the folder's volume in hex, nullopt when statfs fails (errno kept).
std::optional<std::string> volumeID(const std::filesystem::path& folder);
// True when the folder's file system is served from user space (FUSE), which is how cloud and
// online-only stores are mounted here.
bool isUserSpaceMount(const std::filesystem::path& folder);

struct Space {
    uint64_t totalBytes = 0;
    uint64_t availableBytes = 0;  // what an unprivileged writer may still use
};
std::optional<Space> space(const std::filesystem::path& path);

}  // namespace volume
}  // namespace doziv
