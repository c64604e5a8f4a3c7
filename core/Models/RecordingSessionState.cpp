#include "Models/RecordingSessionState.h"

#include <array>

namespace doziv {

namespace {
using S = RecordingSessionState;
constexpr std::array<std::pair<S, std::string_view>, 10> kRawValues{{
    {S::idle, "idle"},
    {S::preparing, "preparing"},
    {S::starting, "starting"},
    {S::recording, "recording"},
    {S::paused, "paused"},
    {S::stopping, "stopping"},
    {S::finalizing, "finalizing"},
    {S::completed, "completed"},
    {S::error, "error"},
    {S::cancelled, "cancelled"},
}};
}  // namespace

std::string_view rawValue(RecordingSessionState state) {
    for (const auto& [candidate, text] : kRawValues) {
        if (candidate == state) return text;
    }
    return "idle";
}

std::optional<RecordingSessionState> recordingSessionStateFromRawValue(std::string_view text) {
    for (const auto& [state, candidate] : kRawValues) {
        if (candidate == text) return state;
    }
    return std::nullopt;
}

bool canStart(RecordingSessionState state) {
    return state == S::idle || state == S::completed || state == S::error || state == S::cancelled;
}
bool canStop(RecordingSessionState state) {
    return state == S::recording || state == S::paused;
}
bool isActive(RecordingSessionState state) {
    return canStop(state);
}
bool canPause(RecordingSessionState state) {
    return state == S::recording;
}
bool canResume(RecordingSessionState state) {
    return state == S::paused;
}

}  // namespace doziv
