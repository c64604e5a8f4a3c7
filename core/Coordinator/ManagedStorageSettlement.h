#pragma once
// How a take's managed project is settled once the take has ended: ready with its master, marked for
// recovery, or given up after a cancel. Plain functions of the take's storage hold; they keep no state.
#include "Coordinator/RecordingEnvironment.h"
#include "Coordinator/RecordingSession.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace doziv {

namespace ManagedStorageSettlement {

// The master at `url` is playable: its project becomes ready and the take's marker is resolved.
// Throws when the project is not the take's any more or has no playable video.
void finish(const std::filesystem::path& url, const std::optional<RecordingStorageSession>& session);
// Marks the take's project for recovery; never throws.
void markRecovery(const std::optional<RecordingStorageSession>& session);
// A cancelled take's project is removed when nothing of it is worth keeping (after the camera sidecar's
// queued work).
void settleCancelled(const std::optional<RecordingStorageSession>& session,
                     const std::shared_ptr<CameraSidecar>& cameraSidecar);

}  // namespace ManagedStorageSettlement

}  // namespace doziv
