#include "Models/RecordingSessionInfo.h"

#include "Utilities/Json.h"

namespace doziv {

RecordingSessionInfo::RecordingSessionInfo(std::optional<std::filesystem::path> outputURL, Date startTime)
    : outputURL(std::move(outputURL)), sessionId_(makeUuidString()), startTime_(startTime) {}

void RecordingSessionInfo::finalize(Date date) {
    endTime = date;
    duration = std::chrono::duration<double>(date - startTime_).count();
}

}  // namespace doziv
