#include "Utilities/Storage/RecordingOutputGuard.h"

#include "Utilities/Storage/StoragePaths.h"

#include <system_error>

namespace doziv {
namespace {

namespace storage = RecordingProjectStorage;
using Path = std::filesystem::path;

Path resolvedParent(const Path& url) {
    return storagepaths::resolvingSymlinks(
        storagepaths::standardized(storagepaths::standardized(url).parent_path()));
}

}  // namespace

RecordingOutputGuard::RecordingOutputGuard(const Path& destination)
    : RecordingOutputGuard(destination,
                           [](const storage::Reference& reference) { return reference.validate(); }) {}

RecordingOutputGuard::RecordingOutputGuard(const Path& destination, ProjectValidator projectValidator)
    : projectValidator_(std::move(projectValidator)) {
    if (!storagepaths::isFileURL(destination))
        throw storage::StorageError(StorageErrorCode::invalidDescriptor);
    parent_ = resolvedParent(destination);
    destination_ = parent_ / storagepaths::standardized(destination).filename();
    identity_ = storage::LocationIdentity::fromDirectory(parent_);
    reference_ = storage::referenceFor(destination_);
    storage::validateAccess(destination_);
    if (reference_) {
        try {
            checkNotProjectMedia(projectValidator_(*reference_));
        } catch (const storage::StorageError& error) {
            if (error.code() == StorageErrorCode::occupied) throw;
            projectCheckPending_ = true;
        } catch (...) {
            projectCheckPending_ = true;
        }
    }
}

void RecordingOutputGuard::checkNotProjectMedia(const storage::Project& project) const {
    const auto master = project.directory / project.manifest.masterFileName;
    auto camera = master;
    camera.replace_extension();
    camera += "-camera.mp4";
    if (destination_ == master || destination_ == camera)
        throw storage::StorageError(StorageErrorCode::occupied);
}

void RecordingOutputGuard::validate() const {
    identity_.validate(parent_);
    if (!reference_ && storage::projectContaining(destination_)) {
        throw storage::StorageError(StorageErrorCode::identityChanged);
    }
    storage::validateAccess(destination_, reference_);
    // Fail closed: a project that could not be checked at creation is checked now.
    if (projectCheckPending_ && reference_) checkNotProjectMedia(projectValidator_(*reference_));
}

void RecordingOutputGuard::promote(const Path& temporaryURL) const {
    validate();
    if (!storagepaths::isFileURL(temporaryURL) || resolvedParent(temporaryURL) != parent_ ||
        !storage::isRegularFile(parent_ / storagepaths::standardized(temporaryURL).filename())) {
        throw storage::StorageError(StorageErrorCode::invalidDescriptor);
    }
    storage::promoteTemporaryFile(parent_ / storagepaths::standardized(temporaryURL).filename(),
                                  destination_);
}

void RecordingOutputGuard::removeTemporaryFile(const Path& temporaryURL) const noexcept {
    try {
        if (!storagepaths::isFileURL(temporaryURL) || resolvedParent(temporaryURL) != parent_) return;
        const auto file = parent_ / storagepaths::standardized(temporaryURL).filename();
        if (storagepaths::standardized(temporaryURL) == destination_ || file == destination_) return;
        validate();
        if (!storage::isRegularFile(file)) return;
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    } catch (...) {
    }
}

}  // namespace doziv
