#pragma once
#include "Models/RecordingSessionState.h"

#include <functional>
#include <mutex>

namespace doziv {

// The one state machine a coordinator keeps for all its sessions. The check and the change of a
// transition are one step under the lock, so of two racing requests for the same move exactly one
// wins. The change callback runs after the lock is released, on the thread that made the change, so
// it may read the state or ask for another transition.
class RecordingSessionStateMachine {
public:
    using StateChangeCallback = std::function<void(RecordingSessionState from, RecordingSessionState to)>;

    RecordingSessionStateMachine() = default;
    RecordingSessionStateMachine(const RecordingSessionStateMachine&) = delete;
    RecordingSessionStateMachine& operator=(const RecordingSessionStateMachine&) = delete;

    RecordingSessionState state() const;

    // False, with nothing changed and no callback, when the move is not in the table.
    bool transition(RecordingSessionState to);
    // Sets the state unchecked and always reports it, even when it does not change.
    void forceState(RecordingSessionState state);
    // Back to idle from anywhere; reports only a real change.
    void reset();

    // Set once, before the machine is used; not guarded by the lock.
    void setOnStateChange(StateChangeCallback callback) { onStateChange_ = std::move(callback); }

private:
    static bool isValidTransition(RecordingSessionState from, RecordingSessionState to);
    void notify(RecordingSessionState from, RecordingSessionState to) const;

    RecordingSessionState state_ = RecordingSessionState::idle;
    mutable std::mutex lock_;
    StateChangeCallback onStateChange_;
};

}  // namespace doziv
