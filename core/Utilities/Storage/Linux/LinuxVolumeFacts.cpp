// statfs-backed volume facts.
//
// Mapping of the storage rules onto Linux:
// - local file systems: ext4, xfs, btrfs, f2fs, zfs and overlay (overlay is how containers mount a
//   local disk; its inode numbers stay stable while the file exists), tmpfs (accepted only where the
//   location policy is told to, for tests);
// - network: NFS, SMB/CIFS, 9p, Ceph, AFS, Coda, NCP;
// - cloud: anything mounted through FUSE (rclone, gvfs, online-only drives);
// - exclusive renaming: a renameat2(RENAME_NOREPLACE) probe in the folder, cached per volume.
#include "Utilities/Storage/VolumeFacts.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace doziv::volume {
namespace {

struct KnownFileSystem {
    unsigned long magic;
    const char* name;
    enum Kind { local, network, userSpace } kind;
    bool persistentIDs;
};

constexpr KnownFileSystem knownFileSystems[] = {
    {0xEF53, "ext4", KnownFileSystem::local, true},
    {0x58465342, "xfs", KnownFileSystem::local, true},
    {0x9123683E, "btrfs", KnownFileSystem::local, true},
    {0xF2F52010, "f2fs", KnownFileSystem::local, true},
    {0x2FC12FC1, "zfs", KnownFileSystem::local, true},
    {0x794C7630, "overlay", KnownFileSystem::local, true},
    {0x01021994, "tmpfs", KnownFileSystem::local, true},
    {0x858458F6, "ramfs", KnownFileSystem::local, false},
    {0x4D44, "vfat", KnownFileSystem::local, false},
    {0x2011BAB0, "exfat", KnownFileSystem::local, false},
    {0x5346544E, "ntfs", KnownFileSystem::local, false},
    {0x7366746E, "ntfs3", KnownFileSystem::local, false},
    {0x73717368, "squashfs", KnownFileSystem::local, false},
    {0x9660, "iso9660", KnownFileSystem::local, false},
    {0x6969, "nfs", KnownFileSystem::network, false},
    {0x517B, "smb", KnownFileSystem::network, false},
    {0xFE534D42, "smb2", KnownFileSystem::network, false},
    {0xFF534D42, "cifs", KnownFileSystem::network, false},
    {0x01021997, "9p", KnownFileSystem::network, false},
    {0x00C36400, "ceph", KnownFileSystem::network, false},
    {0x5346414F, "afs", KnownFileSystem::network, false},
    {0x6B414653, "afs", KnownFileSystem::network, false},
    {0x73757245, "coda", KnownFileSystem::network, false},
    {0x564C, "ncp", KnownFileSystem::network, false},
    {0x65735546, "fuse", KnownFileSystem::userSpace, false},
};

const KnownFileSystem* lookUp(unsigned long magic) {
    for (const auto& known : knownFileSystems) {
        if (known.magic == magic) return &known;
    }
    return nullptr;
}

std::string hexID(const struct statfs& info) {
    int words[2];
    static_assert(sizeof(words) == sizeof(info.f_fsid));
    std::memcpy(words, &info.f_fsid, sizeof(words));
    if (words[0] == 0 && words[1] == 0) return {};
    return fmt::format("{:08x}{:08x}", static_cast<uint32_t>(words[0]), static_cast<uint32_t>(words[1]));
}

std::mutex probeMutex;
std::map<std::string, bool>& probeResults() {
    static std::map<std::string, bool> results;
    return results;
}

// Creates a private file, renames it with RENAME_NOREPLACE and removes it. nullopt when the folder
// does not let us try (not writable), so the caller falls back on what the file system is known for.
std::optional<bool> probeExclusiveRename(const std::filesystem::path& folder) {
    int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) return std::nullopt;
    static std::atomic<unsigned> counter{0};
    const std::string first = fmt::format(".doziv-rename-probe-{}-{}", ::getpid(), counter++);
    const std::string second = first + "-b";
    std::optional<bool> answer;
    int file = ::openat(directory, first.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file >= 0) {
        ::close(file);
        if (::renameat2(directory, first.c_str(), directory, second.c_str(), RENAME_NOREPLACE) == 0) {
            answer = true;
            ::unlinkat(directory, second.c_str(), 0);
        } else {
            if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) answer = false;
            ::unlinkat(directory, first.c_str(), 0);
        }
    }
    ::close(directory);
    return answer;
}

}  // namespace

std::optional<std::string> volumeID(const std::filesystem::path& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0) return std::nullopt;
    return hexID(info);
}

std::optional<Space> space(const std::filesystem::path& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
    return Space{static_cast<uint64_t>(info.f_blocks) * info.f_frsize,
                 static_cast<uint64_t>(info.f_bavail) * info.f_frsize};
}

bool isUserSpaceMount(const std::filesystem::path& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0) return false;
    const auto* known = lookUp(static_cast<unsigned long>(info.f_type));
    return known && known->kind == KnownFileSystem::userSpace;
}

std::optional<VolumeFacts> readFacts(const std::filesystem::path& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0) return std::nullopt;
    struct statvfs flags {};
    if (::statvfs(folder.c_str(), &flags) != 0) return std::nullopt;

    VolumeFacts facts;
    facts.volumeID = hexID(info);
    facts.isReadOnly = (flags.f_flag & ST_RDONLY) != 0;
    const auto* known = lookUp(static_cast<unsigned long>(info.f_type));
    if (!known) {
        facts.fileSystemName = "unknown";
        return facts;
    }
    facts.fileSystemName = known->name;
    facts.isLocal = known->kind != KnownFileSystem::network;
    facts.isCloud = known->kind == KnownFileSystem::userSpace;
    facts.supportsPersistentIDs = known->persistentIDs;

    if (!facts.isLocal || facts.isCloud || facts.isReadOnly) return facts;
    std::lock_guard lock(probeMutex);
    auto& cache = probeResults();
    const std::string cacheKey = facts.fileSystemName + ":" + facts.volumeID;
    if (auto found = cache.find(cacheKey); found != cache.end() && !facts.volumeID.empty()) {
        facts.supportsExclusiveRenaming = found->second;
    } else if (auto probed = probeExclusiveRename(folder)) {
        facts.supportsExclusiveRenaming = *probed;
        if (!facts.volumeID.empty()) cache[cacheKey] = *probed;
    } else {
        // Not writable here: every local file system of the table supports it since Linux 3.15–4.9.
        facts.supportsExclusiveRenaming = known->persistentIDs;
    }
    return facts;
}

}  // namespace doziv::volume
