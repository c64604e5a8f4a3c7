#include "Utilities/Storage/RecordingProjectOperations.h"

#include "Utilities/FileSystem.h"
#include "Utilities/Storage/StoragePaths.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace doziv::RecordingProjectOperations {
namespace {

namespace storage = RecordingProjectStorage;
using Path = std::filesystem::path;

struct Target {
    std::string key;
    std::string path;
    std::optional<storage::Reference> project;
};

struct Registry {
    std::mutex lock;
    std::map<std::string, std::map<std::string, std::string>> holders;
    std::set<std::string> exclusive;
    std::map<std::string, std::set<std::string>> paths;
    std::map<OutputKey, std::map<std::string, bool>> outputHolders;
};

Registry& registry() {
    static Registry shared;
    return shared;
}

Target projectTarget(const storage::Project& project) {
    return Target{"project:" + project.manifest.id + ":" + project.locationIdentity.volumeID + ":" +
                      std::to_string(project.locationIdentity.fileID),
                  project.directory.string(), storage::Reference::from(project)};
}

Target targetFor(const Path& url) {
    if (auto project = storage::projectContaining(url)) return projectTarget(*project);
    return Target{"file:" + storagepaths::standardized(url).string(),
                  storagepaths::standardized(url).string(), std::nullopt};
}

Target directoryTarget(const Path& folder) {
    if (!storagepaths::isFileURL(folder)) throw storage::StorageError(StorageErrorCode::invalidDescriptor);
    const auto path = storagepaths::standardized(folder);
    if (!fs::lstatPath(path / std::string(storage::manifestName))) {
        return Target{"directory:" + path.string(), path.string(), std::nullopt};
    }
    return projectTarget(storage::load(path));
}

OutputKey outputKeyFor(const Target& target, const Path& url) {
    const auto path = storagepaths::standardized(url).string();
    if (target.project) {
        const size_t drop = target.path.size() + 1;
        return OutputKey{target.key, path.size() > drop ? path.substr(drop) : std::string()};
    }
    return OutputKey{target.key, path};
}

bool sameOrInside(const std::string& path, const std::string& folder) {
    return path == folder || storagepaths::isInside(path, folder);
}

// All under the registry lock. A refused request records nothing, not even the path it came by, so
// it cannot block later work on that path.
LeaseHandle grant(const Target& target, const std::string& operation, bool destructive,
                  const std::optional<OutputKey>& output, bool writing, const std::function<void()>& check) {
    auto& shared = registry();
    std::lock_guard lock(shared.lock);
    if (check) check();

    const std::string& requested = target.path;
    bool exclusiveConflict = shared.exclusive.count(target.key) > 0;
    for (const auto& key : shared.exclusive) {
        if (exclusiveConflict) break;
        auto found = shared.paths.find(key);
        if (found == shared.paths.end()) continue;
        for (const auto& held : found->second) {
            if (sameOrInside(requested, held) || (destructive && storagepaths::isInside(held, requested))) {
                exclusiveConflict = true;
                break;
            }
        }
    }
    const bool keyHeld = shared.holders.count(target.key) > 0;
    bool busy = exclusiveConflict || (keyHeld && destructive);
    if (!busy && !keyHeld && destructive) {
        for (const auto& [key, heldPaths] : shared.paths) {
            for (const auto& held : heldPaths) {
                if (sameOrInside(held, requested)) busy = true;
            }
        }
    }
    if (!busy && output) {
        if (auto found = shared.outputHolders.find(*output); found != shared.outputHolders.end()) {
            const bool writerHeld = std::any_of(found->second.begin(), found->second.end(),
                                                [](const auto& entry) { return entry.second; });
            busy = writing || writerHeld;
        }
    }
    if (busy) throw storage::StorageError(StorageErrorCode::busy);

    const std::string id = makeUuidString();
    if (destructive) shared.exclusive.insert(target.key);
    shared.paths[target.key].insert(requested);
    shared.holders[target.key][id] = operation;
    if (output) shared.outputHolders[*output][id] = writing;
    return std::make_shared<Lease>(target.key, id, destructive, output);
}

LeaseHandle acquireOutput(const Path& url, bool writing) {
    const auto standardized = storagepaths::isFileURL(url) ? storagepaths::standardized(url) : url;
    const auto target = targetFor(standardized);
    const auto output = outputKeyFor(target, standardized);
    auto check = [&] {
        if (!target.project && storage::projectContaining(standardized)) {
            throw storage::StorageError(StorageErrorCode::identityChanged);
        }
        storage::validateAccess(standardized, target.project);
    };
    return grant(target, writing ? "Prepare output" : "Read output", false, output, writing, check);
}

}  // namespace

Lease::Lease(std::string key, std::string id, bool destructive, std::optional<OutputKey> output)
    : key_(std::move(key)), id_(std::move(id)), destructive_(destructive), output_(std::move(output)) {}

Lease::~Lease() {
    release();
}

bool Lease::isActive() const {
    std::lock_guard lock(lock_);
    return active_;
}

void Lease::release() {
    {
        std::lock_guard lock(lock_);
        if (!active_) return;
        active_ = false;
    }
    auto& shared = registry();
    std::lock_guard lock(shared.lock);
    auto holder = shared.holders.find(key_);
    if (holder == shared.holders.end() || !holder->second.count(id_)) return;
    if (output_) {
        if (auto found = shared.outputHolders.find(*output_); found != shared.outputHolders.end()) {
            found->second.erase(id_);
            if (found->second.empty()) shared.outputHolders.erase(found);
        }
    }
    holder->second.erase(id_);
    if (holder->second.empty()) {
        shared.holders.erase(holder);
        shared.paths.erase(key_);
    }
    if (destructive_) shared.exclusive.erase(key_);
}

LeaseHandle acquire(const Path& url, const std::string& operation) {
    return grant(targetFor(url), operation, false, std::nullopt, false, nullptr);
}

LeaseHandle acquireExclusive(const Path& url) {
    return grant(targetFor(url), "Move to Trash", true, std::nullopt, false, nullptr);
}

LeaseHandle acquireOutputRead(const Path& url) {
    return acquireOutput(url, false);
}
LeaseHandle acquireOutputWrite(const Path& url) {
    return acquireOutput(url, true);
}

LeaseHandle acquireDirectoryMaintenance(const Path& folder) {
    return grant(directoryTarget(folder), "Clean temporary files", true, std::nullopt, false, nullptr);
}

std::vector<std::string> busyOperations(const Path& url) {
    const auto target = targetFor(url);
    std::set<std::string> names;
    auto& shared = registry();
    std::lock_guard lock(shared.lock);
    if (auto holder = shared.holders.find(target.key); holder != shared.holders.end()) {
        shared.paths[target.key].insert(target.path);
        for (const auto& [id, name] : holder->second) names.insert(name);
    }
    return {names.begin(), names.end()};
}

bool hasOperations(const Path& directory) {
    Target target;
    try {
        target = directoryTarget(directory);
    } catch (...) {
        return true;
    }
    auto& shared = registry();
    std::lock_guard lock(shared.lock);
    if (shared.holders.count(target.key)) return true;
    for (const auto& [key, heldPaths] : shared.paths) {
        for (const auto& held : heldPaths) {
            if (sameOrInside(held, target.path)) return true;
        }
    }
    return false;
}

}  // namespace doziv::RecordingProjectOperations
