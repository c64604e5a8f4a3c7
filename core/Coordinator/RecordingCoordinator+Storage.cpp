// Settling the managed project after any ending, the sidecars after a salvage decision, and the
// session metrics log.
#include "Coordinator/HostProcessor.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Utilities/FileSystem.h"
#include "Utilities/Log.h"
#include "Utilities/Storage/ActiveRecordingMarkerStore.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <system_error>

namespace doziv {

namespace fsys = std::filesystem;

bool RecordingCoordinator::hasPlayableVideoTrack(const Path& url) {
    if (!fs::isRegularFile(url)) return false;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, url.c_str(), nullptr, nullptr) != 0) return false;
    bool found = false;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) found = true;
        }
    }
    avformat_close_input(&context);
    return found;
}

void RecordingCoordinator::finishManagedStorage(const Path& url,
                                                const std::optional<RecordingStorageSession>& session) {
    auto project = RecordingProjectStorage::projectForMaster(url);
    if (!project) return;
    if (!session || !session->reference)
        throw RecordingProjectStorage::StorageError(StorageErrorCode::identityChanged);
    RecordingProjectStorage::validateAccess(url, session->reference);
    if (!hasPlayableVideoTrack(url))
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

namespace {
fsys::path base(const fsys::path& master) {
    return master.parent_path() / master.stem();
}

void settleSibling(const fsys::path& from, const fsys::path& to,
                   const RecordingCoordinator::PartialFileOutcome& outcome) {
    if (!fs::lstatPath(from)) return;
    std::error_code error;
    using Kind = RecordingCoordinator::PartialFileOutcome::Kind;
    if (outcome.kind == Kind::preserved) {
        fsys::rename(from, to, error);
    } else {
        fsys::remove(from, error);
    }
}
}  // namespace

bool RecordingCoordinator::handleCameraSidecarSiblings(const Path& master,
                                                       const PartialFileOutcome& outcome) {
    Path video = base(master).string() + "-camera.mp4";
    Path sync = base(master).string() + "-camera-sync.json";
    if (!fs::lstatPath(video) && !fs::lstatPath(sync)) return false;
    if (outcome.kind == PartialFileOutcome::Kind::leftInPlace) return false;
    Path target = outcome.kind == PartialFileOutcome::Kind::preserved ? base(outcome.url) : Path();
    settleSibling(video, target.string() + "-camera.mp4", outcome);
    settleSibling(sync, target.string() + "-camera-sync.json", outcome);
    return true;
}

bool RecordingCoordinator::handleZoomTimelineSidecar(const Path& master, const PartialFileOutcome& outcome) {
    Path sidecar =
        master.parent_path() / RecordingProjectStorage::zoomSidecarName(master.filename().string());
    if (!fs::lstatPath(sidecar)) return false;
    if (outcome.kind == PartialFileOutcome::Kind::leftInPlace) return false;
    Path target;
    if (outcome.kind == PartialFileOutcome::Kind::preserved)
        target = outcome.url.parent_path() /
                 RecordingProjectStorage::zoomSidecarName(outcome.url.filename().string());
    settleSibling(sidecar, target, outcome);
    return true;
}

void RecordingCoordinator::logSessionMetrics(const RecordingMetrics& metrics) {
    logInfo("RecordingMetrics", "Session completed:");
    logInfo("RecordingMetrics", "  - Session ID: {}", metrics.sessionId);
    logInfo("RecordingMetrics", "  - Frames: {} written, {} dropped", metrics.framesWritten,
            metrics.framesDropped);
    double dropRate = metrics.framesWritten >= 1
                          ? static_cast<double>(metrics.framesDropped) /
                                static_cast<double>(metrics.framesWritten + metrics.framesDropped) * 100
                          : 0;
    logInfo("RecordingMetrics", "  - Drop rate: {:.2f}%", dropRate);
    logInfo("RecordingMetrics", "  - Peak drop rate: {:.2f}%", metrics.peakDropRate * 100);
    logInfo("RecordingMetrics", "  - Auto-downgrades: {}", metrics.autoDowngradeCount);
    logInfo("RecordingMetrics", "  - Hardware: {}", HostProcessor::modelName());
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
