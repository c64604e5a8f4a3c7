#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace doziv {

// What a sidecar path names right now, from its link status: a replaced, rewritten or touched file has
// another identity.
struct ZoomTimelineFileIdentity {
    bool exists = false;
    int32_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanos = 0;
    int64_t changedSeconds = 0;
    int64_t changedNanos = 0;

    // A missing path gives exists false and zeros. Throws for a path that is not absolute, for anything
    // but a regular file, and for other status errors.
    static ZoomTimelineFileIdentity read(const std::filesystem::path& url);
    friend bool operator==(const ZoomTimelineFileIdentity&, const ZoomTimelineFileIdentity&) = default;
};

// Backups of a sidecar before it is upgraded across a schema threshold.
namespace ZoomSchemaUpgradeSnapshot {

// True when `url` still names the file of `identity` (same device and inode, still a regular file).
bool stillOwns(const std::filesystem::path& url, const struct stat& identity);
// Creates `url` exclusively with mode 0600, writes and syncs `bytes`, and verifies them through
// `readBack`; a half-written file of ours is removed on failure. Throws FileSystemError.
void write(std::string_view bytes, const std::filesystem::path& url,
           const std::function<std::string(const std::filesystem::path&)>& readBack);

}  // namespace ZoomSchemaUpgradeSnapshot

}  // namespace doziv
