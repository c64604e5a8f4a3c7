#pragma once
#include <optional>
#include <string_view>

namespace doziv {

// Where a recording session is. Exchanged (and reported by the command protocol) as its raw text.
enum class RecordingSessionState {
    idle,
    preparing,
    starting,
    recording,
    paused,
    stopping,
    finalizing,
    completed,
    error,
    cancelled,
};

std::string_view rawValue(RecordingSessionState state);
std::optional<RecordingSessionState> recordingSessionStateFromRawValue(std::string_view text);

bool canStart(RecordingSessionState state);   // idle, completed, error, cancelled
bool canStop(RecordingSessionState state);    // recording, paused
bool isActive(RecordingSessionState state);   // recording, paused
bool canPause(RecordingSessionState state);   // recording
bool canResume(RecordingSessionState state);  // paused

}  // namespace doziv
