#include "Coordinator/ManagedStorageSettlement.h"
#include "Coordinator/RecordingSalvagePolicy.h"
#include "Utilities/FileSystem.h"
#include "Utilities/Log.h"
#include "Utilities/Storage/ActiveRecordingMarkerStore.h"

namespace doziv {

namespace ManagedStorageSettlement {

void finish(const std::filesystem::path& url, const std::optional<RecordingStorageSession>& session) {
    auto project = RecordingProjectStorage::projectForMaster(url);
    if (!project) return;
    if (!session || !session->reference)
        throw RecordingProjectStorage::StorageError(StorageErrorCode::identityChanged);
    RecordingProjectStorage::validateAccess(url, session->reference);
    if (!RecordingSalvagePolicy::hasPlayableVideoTrack(url))
        throw RecordingProjectStorage::StorageError(StorageErrorCode::invalidDescriptor);
    // A studio recording's zoom timeline and separate camera files are checked by the zoom timeline
    // sidecar writer, which this engine does not run yet; there is nothing of it to check here.
    RecordingProjectStorage::update(*project, [](RecordingProjectStorage::Manifest& manifest) {
        manifest.state = RecordingProjectStorage::CaptureState::ready;
    });
    ActiveRecordingMarkerStore::resolveUnfinished(*session->reference, session->id);
}

void markRecovery(const std::optional<RecordingStorageSession>& session) {
    if (!session || !session->reference) return;
    try {
        auto project = session->reference->validate();
        RecordingProjectStorage::update(project, [](RecordingProjectStorage::Manifest& manifest) {
            manifest.state = RecordingProjectStorage::CaptureState::recoveryRequired;
        });
    } catch (...) {
    }
}

void settleCancelled(const std::optional<RecordingStorageSession>& session,
                     const std::shared_ptr<CameraSidecar>& cameraSidecar) {
    if (!session || !session->reference) return;
    if (cameraSidecar) cameraSidecar->waitForQueuedWork();
    try {
        if (RecordingProjectStorage::settleUnfinishedProject(*session->reference))
            ActiveRecordingMarkerStore::resolveUnfinished(*session->reference, session->id);
    } catch (const std::exception& error) {
        logInfo("Coordinator", "Cancelled recording retained: {}", error.what());
    }
}

}  // namespace ManagedStorageSettlement

}  // namespace doziv
