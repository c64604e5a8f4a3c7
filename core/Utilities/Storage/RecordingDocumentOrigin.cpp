#include "Utilities/Storage/RecordingDocumentOrigin.h"

namespace doziv {

void RecordingDocumentOrigin::validate(const std::filesystem::path& destination) const {
    if (!reference) return;
    reference->validate();
    const auto project = RecordingProjectStorage::projectContaining(destination);
    if (!project) return;
    if (project->directory.string() != reference->directoryPath)
        throw RecordingProjectStorage::StorageError(StorageErrorCode::identityChanged);
}

}  // namespace doziv
