// The interaction feeds of a studio-mode recording: one collaborator started with the recording,
// paused and resumed with it, asked for the authoritative sidecar once the master is finished, and
// stopped by every path that ends a session.
#include "Coordinator/RecordingCoordinator.h"
#include "Coordinator/StopSequence.h"
#include "Interaction/InteractionSession.h"
#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"

#include <cmath>

namespace doziv {

std::shared_ptr<InteractionSession> RecordingCoordinator::currentInteractionSession() {
    std::lock_guard lock(interactionSessionLock);
    return interactionSession;
}

void RecordingCoordinator::startInteractionSession(const RecordingConfiguration& configuration,
                                                   const Path& outputURL) {
    cancelInteractionSession();
    if (!configuration.studioMode) return;
    std::optional<RecordingProjectStorage::Reference> reference;
    if (session_.storage) reference = session_.storage->reference;
    auto session = InteractionSession::startForRecording(
        configuration, outputURL, reference, timestampSynchronizer,
        UserDefaults::standard().isEnabledUnlessFalse("enablePeriodicSidecarFlush"));
    std::lock_guard lock(interactionSessionLock);
    interactionSession = std::move(session);
}

void RecordingCoordinator::finishInteractionSession(const Path& outputURL) {
    std::shared_ptr<InteractionSession> session;
    {
        std::lock_guard lock(interactionSessionLock);
        session = std::move(interactionSession);
    }
    if (!session) return;
    if (!RecordingProjectStorage::entryExists(outputURL)) {
        session->cancel();
        logWarning("Coordinator", "Zoom sidecar skipped: output file missing at {}",
                   outputURL.filename().string());
        return;
    }
    const auto sessionStartTime = pipeline_->sessionStart();
    double anchor = sessionStartTime ? sessionStartTime->seconds() : 0;
    if (!std::isfinite(anchor) || anchor < 0) anchor = 0;
    const bool rebase = ZoomTimelineRuvozodu::isClockRebaseEnabled(
        UserDefaults::standard().object("enableSidecarClockRebase"));
    try {
        const auto sidecar = session->finish(anchor, stops_->recordedDuration(), rebase);
        logInfo("Coordinator", "Zoom sidecar flushed to {}", sidecar.filename().string());
    } catch (const std::exception& error) {
        logError("Coordinator", "Zoom sidecar flush failed: {}", errorText(error));
    }
}

void RecordingCoordinator::cancelInteractionSession() {
    std::shared_ptr<InteractionSession> session;
    {
        std::lock_guard lock(interactionSessionLock);
        session = std::move(interactionSession);
    }
    if (session) session->cancel();
}

}  // namespace doziv
