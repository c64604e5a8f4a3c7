#include "Utilities/Storage/RecordingProjectCatalog.h"

#include "Utilities/FileSystem.h"
#include "Utilities/Storage/StoragePaths.h"

#include <sys/stat.h>

#include <fmt/format.h>

#include <system_error>

namespace doziv::RecordingProjectCatalog {
namespace {

namespace storage = RecordingProjectStorage;
using Path = std::filesystem::path;

std::optional<std::vector<Path>> listing(const Path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator iterator(folder, error);
    if (error) return std::nullopt;
    std::vector<Path> entries;
    for (auto it = std::filesystem::begin(iterator); it != std::filesystem::end(iterator);
         it.increment(error)) {
        if (error) return std::nullopt;
        entries.push_back(it->path());
    }
    return entries;
}

// A double as the platform prints it: shortest text that reads back, always with a fraction.
std::string printDouble(double value) {
    auto text = fmt::format("{}", value);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

int64_t logicalSize(const Path& file) {
    auto info = fs::lstatPath(file);
    if (!info || !S_ISREG(info->st_mode)) return 0;
    return static_cast<int64_t>(info->st_size);
}

std::string version(const Path& file) {
    auto info = fs::lstatPath(file);
    if (!info) return "unavailable";
    const double modified =
        static_cast<double>(info->st_mtim.tv_sec) + static_cast<double>(info->st_mtim.tv_nsec) / 1e9;
    return fmt::format("{}|{}|{}", static_cast<uint64_t>(info->st_ino), static_cast<int64_t>(info->st_size),
                       printDouble(modified));
}

std::vector<Path> immediateFiles(const Path& folder) {
    if (!storage::isDirectory(folder)) return {};
    const auto standardized = storagepaths::standardized(folder);
    if (storagepaths::resolvingSymlinks(standardized) != standardized) return {};
    auto entries = listing(standardized);
    if (!entries) return {};
    std::vector<Path> files;
    for (const auto& entry : *entries) {
        if (storage::isRegularFile(entry)) files.push_back(storagepaths::standardized(entry));
    }
    return files;
}

std::vector<Path> ownedFiles(const storage::Project& project) {
    auto files = immediateFiles(project.directory);
    for (const auto& folder : {project.recoveryDirectory(), project.guideImagesDirectory()}) {
        auto more = immediateFiles(folder);
        files.insert(files.end(), more.begin(), more.end());
    }
    return files;
}

Snapshot scan(const Path& rootURL) {
    Snapshot snapshot;
    const auto root = storagepaths::isFileURL(rootURL)
                          ? storagepaths::resolvingSymlinks(storagepaths::standardized(rootURL))
                          : Path();
    std::optional<std::vector<Path>> entries;
    if (!root.empty() && storage::isDirectory(root)) entries = listing(root);
    if (!entries) {
        snapshot.rootAvailable = false;
        return snapshot;
    }

    for (const auto& entryPath : *entries) {
        const auto path = storagepaths::standardized(entryPath);
        auto info = fs::lstatPath(path);
        if (!info) continue;
        if (S_ISREG(info->st_mode)) {
            if (path.filename().string().rfind('.', 0) == 0) continue;
            try {
                if (storage::isHidden(path)) continue;
            } catch (...) {
                continue;
            }
            snapshot.looseFiles.push_back(path);
            snapshot.totalBytes += logicalSize(path);
            snapshot.fileVersions[path.string()] = version(path);
        } else if (S_ISDIR(info->st_mode)) {
            const bool candidate = fs::lstatPath(path / std::string(storage::manifestName)).has_value() ||
                                   storage::looksLikeRecordingDirectory(path);
            if (!candidate) continue;
            storage::Project project;
            try {
                project = storage::load(path);
            } catch (const Error& error) {
                snapshot.issues.push_back({path, error.description()});
                continue;
            } catch (const std::exception& error) {
                snapshot.issues.push_back({path, error.what()});
                continue;
            }
            snapshot.projects.push_back(project);
            int64_t bytes = 0;
            for (const auto& file : ownedFiles(project)) {
                bytes += logicalSize(file);
                snapshot.fileVersions[file.string()] = version(file);
            }
            snapshot.bytesByMaster[project.masterURL().string()] = bytes;
            snapshot.totalBytes += bytes;
            if (!storage::isRegularFile(project.masterURL()) ||
                project.manifest.state != storage::CaptureState::ready) {
                snapshot.issues.push_back({project.directory, needsRecoveryMessage});
            }
        }
    }

    std::map<std::string, std::vector<Path>> byID;
    for (const auto& project : snapshot.projects) byID[project.manifest.id].push_back(project.directory);
    for (const auto& [id, folders] : byID) {
        if (folders.size() < 2) continue;
        for (const auto& folder : folders) snapshot.issues.push_back({folder, copiesMessage});
    }
    return snapshot;
}

}  // namespace doziv::RecordingProjectCatalog
