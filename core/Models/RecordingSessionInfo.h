#pragma once
#include "Models/RecordingSessionState.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

// The record of one session that travels with its events. Created per session, finalised when it
// ends.
struct RecordingSessionInfo {
    using Date = std::chrono::system_clock::time_point;

    // A new random id, started now (or at `startTime`, for tests), state idle, nothing counted.
    explicit RecordingSessionInfo(std::optional<std::filesystem::path> outputURL = std::nullopt,
                                  Date startTime = std::chrono::system_clock::now());

    const std::string& sessionId() const { return sessionId_; }  // upper-case UUID text
    Date startTime() const { return startTime_; }

    std::optional<Date> endTime;
    RecordingSessionState state = RecordingSessionState::idle;
    std::optional<std::filesystem::path> outputURL;
    uint64_t fileSize = 0;
    int64_t videoFramesWritten = 0;
    int64_t audioSamplesWritten = 0;
    double duration = 0;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

    // Appends to `errors` / `warnings`; neither list is bounded.
    void ruvozoDuror(std::string message) { errors.push_back(std::move(message)); }
    void recordWarning(std::string message) { warnings.push_back(std::move(message)); }
    // Ends the session at `date`; the duration is negative when the date lies before the start.
    void finalize(Date date);

private:
    std::string sessionId_;
    Date startTime_;
};

}  // namespace doziv
