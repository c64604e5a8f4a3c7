// Settling the managed project after any ending, the sidecars after a salvage decision, and the
// session metrics log.
#include "Coordinator/RecordingCoordinator.h"
#include "Utilities/FileSystem.h"
#include "Utilities/Log.h"
#include "Utilities/Storage/ActiveRecordingMarkerStore.h"

#include <system_error>

namespace doziv {

namespace fsys = std::filesystem;

void RecordingCoordinator::finishManagedStorage(const Path& url,
                                                const std::optional<RecordingStorageSession>& session) {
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

void RecordingCoordinator::markManagedRecovery(const std::optional<RecordingStorageSession>& session) {
    if (!session || !session->reference) return;
    try {
        auto project = session->reference->validate();
        RecordingProjectStorage::update(project, [](RecordingProjectStorage::Manifest& manifest) {
            manifest.state = RecordingProjectStorage::CaptureState::recoveryRequired;
        });
    } catch (...) {
    }
}

void RecordingCoordinator::settleCancelledManagedStorage(
    const std::optional<RecordingStorageSession>& session,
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

void RecordingCoordinator::logSessionMetrics(const RecordingMetrics& metrics) {
    logInfo("RecordingMetrics", "Session completed:");
    logInfo("RecordingMetrics", "  - Session ID: {}", metrics.sessionId);
    logInfo("RecordingMetrics", "  - Frames: {} written, {} dropped", metrics.framesWritten,
            metrics.framesDropped);
    logInfo("RecordingMetrics", "  - Missing frame slots: {}", metrics.missingFrameSlots);
    double dropRate = metrics.framesWritten >= 1
                          ? static_cast<double>(metrics.framesDropped) /
                                static_cast<double>(metrics.framesWritten + metrics.framesDropped) * 100
                          : 0;
    logInfo("RecordingMetrics", "  - Drop rate: {:.2f}%", dropRate);
    logInfo("RecordingMetrics", "  - Peak drop rate: {:.2f}%", metrics.peakDropRate * 100);
    logInfo("RecordingMetrics", "  - Auto-downgrades: {}", metrics.autoDowngradeCount);
    logInfo("RecordingMetrics", "  - Hardware: {}", metrics.cpuModel);
    logInfo("RecordingMetrics", "  - FPS: {}", metrics.recordingFPS);
    logInfo("RecordingMetrics", "  - Resolution: {}", metrics.resolution);
    if (auto duration = metrics.duration()) logInfo("RecordingMetrics", "  - Duration: {:.1f}s", *duration);
    if (!metrics.overlaysActive.empty()) {
        std::string joined;
        for (const auto& overlay : metrics.overlaysActive) joined += (joined.empty() ? "" : ", ") + overlay;
        logInfo("RecordingMetrics", "  - Overlays: {}", joined);
    }
}

}  // namespace doziv
