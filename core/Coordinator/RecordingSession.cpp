#include "Coordinator/RecordingSession.h"
#include "Utilities/Json.h"

#include <chrono>

namespace doziv {

RecordingSession::RecordingSession() : metrics(makeUuidString(), std::chrono::system_clock::now()) {
    metrics.recordingFPS = 30;
}

}  // namespace doziv
