#pragma once
// One take as the recording coordinator holds it: made afresh when a start begins and dropped by the
// clean-up, so nothing of one take is left over for the next.
#include "Models/RecordingConfiguration.h"
#include "Models/RecordingMetrics.h"
#include "Models/RecordingSessionInfo.h"
#include "Utilities/MediaTime.h"
#include "Utilities/Storage/RecordingProjectOperations.h"
#include "Utilities/Storage/RecordingProjectStorage.h"

#include <cstdint>
#include <optional>
#include <string>

namespace doziv {

// The take's hold on the project being recorded.
struct RecordingStorageSession {
    RecordingProjectOperations::LeaseHandle lease;
    std::optional<RecordingProjectStorage::Reference> reference;
    std::string id;
    bool studioMode = false;
};

struct RecordingSession {
    RecordingSession();

    std::optional<RecordingConfiguration> configuration;
    std::optional<RecordingSessionInfo> info;
    std::optional<RecordingStorageSession> storage;
    std::optional<MediaTime> pauseTimestamp;
    int cameraWidth = 1280;
    int cameraHeight = 720;
    uint64_t cameraFrameCounter = 0;
    RecordingMetrics metrics;
    // The writer's error as the stop reports it.
    std::optional<std::string> errorDetails;
    std::optional<std::string> error;
};

}  // namespace doziv
