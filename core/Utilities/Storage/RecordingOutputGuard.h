#pragma once
#include "Utilities/Storage/RecordingProjectStorage.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace doziv {

// Protects one output a job writes through a temporary file in the same folder: pins the folder and
// the project, refuses to overwrite the project's master or camera video, re-checks before promoting.
class RecordingOutputGuard {
public:
    explicit RecordingOutputGuard(const std::filesystem::path& destination);
    // How the guard resolves its project; tests make it fail at creation.
    using ProjectValidator =
        std::function<RecordingProjectStorage::Project(const RecordingProjectStorage::Reference&)>;
    RecordingOutputGuard(const std::filesystem::path& destination, ProjectValidator projectValidator);

    void validate() const;
    void promote(const std::filesystem::path& temporaryURL) const;
    void removeTemporaryFile(const std::filesystem::path& temporaryURL) const noexcept;

    const std::filesystem::path& destination() const { return destination_; }
    const std::filesystem::path& parent() const { return parent_; }
    const RecordingProjectStorage::LocationIdentity& identity() const { return identity_; }
    const std::optional<RecordingProjectStorage::Reference>& reference() const { return reference_; }

private:
    void checkNotProjectMedia(const RecordingProjectStorage::Project& project) const;

    std::filesystem::path destination_;
    std::filesystem::path parent_;
    RecordingProjectStorage::LocationIdentity identity_;
    std::optional<RecordingProjectStorage::Reference> reference_;
    // Set when the project could not be validated when the guard was made; the master and camera
    // check then runs at validate() instead of being skipped.
    bool projectCheckPending_ = false;
    ProjectValidator projectValidator_;
};

}  // namespace doziv
