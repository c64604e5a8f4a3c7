#pragma once
#include "Utilities/Storage/RecordingProjectStorage.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace doziv {

// One read-only pass over the recordings folder: projects, loose files, sizes, version stamps and
// issues worth showing. Never repairs, moves or deletes anything.
namespace RecordingProjectCatalog {

struct Issue {
    std::filesystem::path directory;
    std::string message;
    bool operator==(const Issue&) const = default;
};

struct Snapshot {
    std::vector<RecordingProjectStorage::Project> projects;
    std::vector<std::filesystem::path> looseFiles;
    std::vector<Issue> issues;
    std::map<std::string, int64_t> bytesByMaster;
    int64_t totalBytes = 0;
    bool rootAvailable = true;
    std::map<std::string, std::string> fileVersions;
};

inline constexpr const char* needsRecoveryMessage =
    "This recording needs recovery or its files are unavailable.";
inline constexpr const char* copiesMessage =
    "Copies of this recording were found. Their files and sharing history remain separate.";

Snapshot scan(const std::filesystem::path& root);
std::vector<std::filesystem::path> immediateFiles(const std::filesystem::path& folder);
std::vector<std::filesystem::path> ownedFiles(const RecordingProjectStorage::Project& project);
int64_t logicalSize(const std::filesystem::path& file);
// "inode|size|mtime seconds since 1970", or "unavailable".
std::string version(const std::filesystem::path& file);

}  // namespace RecordingProjectCatalog
}  // namespace doziv
