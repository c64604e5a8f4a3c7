#pragma once
#include "Utilities/Storage/RecordingProjectStorage.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

// The process-wide registry of named operations on recordings. A conflicting request fails at once
// with StorageError(busy); nothing waits.
namespace RecordingProjectOperations {

struct OutputKey {
    std::string owner;
    std::string path;
    bool operator==(const OutputKey&) const = default;
    bool operator<(const OutputKey& other) const {
        return owner != other.owner ? owner < other.owner : path < other.path;
    }
};

// A held claim. Ends at the first release() or when the last reference goes away.
class Lease {
public:
    Lease(std::string key, std::string id, bool destructive, std::optional<OutputKey> output);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    void release();
    bool isActive() const;
    const std::string& key() const { return key_; }
    const std::string& id() const { return id_; }
    bool destructive() const { return destructive_; }
    const std::optional<OutputKey>& output() const { return output_; }

private:
    mutable std::mutex lock_;
    bool active_ = true;
    std::string key_;
    std::string id_;
    bool destructive_;
    std::optional<OutputKey> output_;
};

using LeaseHandle = std::shared_ptr<Lease>;

LeaseHandle acquire(const std::filesystem::path& url, const std::string& operation);
LeaseHandle acquireExclusive(const std::filesystem::path& url);                // "Move to Trash"
LeaseHandle acquireOutputRead(const std::filesystem::path& url);               // "Read output"
LeaseHandle acquireOutputWrite(const std::filesystem::path& url);              // "Prepare output"
LeaseHandle acquireDirectoryMaintenance(const std::filesystem::path& folder);  // "Clean temporary files"

// Distinct operation names held on the URL's target, sorted.
std::vector<std::string> busyOperations(const std::filesystem::path& url);
bool hasOperations(const std::filesystem::path& directory);

}  // namespace RecordingProjectOperations
}  // namespace doziv
