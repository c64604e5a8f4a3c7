#include "Coordinator/RecordingSessionStateMachine.h"

namespace doziv {

using S = RecordingSessionState;

bool RecordingSessionStateMachine::isValidTransition(RecordingSessionState from, RecordingSessionState to) {
    switch (to) {
        case S::idle:
            return from == S::preparing || from == S::completed || from == S::error || from == S::cancelled;
        case S::preparing:
            return from == S::idle;
        case S::starting:
            return from == S::preparing;
        case S::recording:
            return from == S::starting || from == S::paused;
        case S::paused:
            return from == S::recording;
        case S::stopping:
            return from == S::recording || from == S::paused;
        case S::finalizing:
            return from == S::stopping;
        case S::completed:
            return from == S::finalizing;
        case S::error:
            return from == S::preparing || from == S::starting || from == S::recording || from == S::paused ||
                   from == S::stopping || from == S::finalizing;
        case S::cancelled:
            return from == S::recording || from == S::paused || from == S::stopping || from == S::finalizing;
    }
    return false;
}

RecordingSessionState RecordingSessionStateMachine::state() const {
    std::lock_guard guard(lock_);
    return state_;
}

bool RecordingSessionStateMachine::transition(RecordingSessionState to) {
    RecordingSessionState from;
    {
        std::lock_guard guard(lock_);
        from = state_;
        if (!isValidTransition(from, to)) return false;
        state_ = to;
    }
    notify(from, to);
    return true;
}

void RecordingSessionStateMachine::forceState(RecordingSessionState state) {
    RecordingSessionState from;
    {
        std::lock_guard guard(lock_);
        from = state_;
        state_ = state;
    }
    notify(from, state);
}

void RecordingSessionStateMachine::reset() {
    RecordingSessionState from;
    {
        std::lock_guard guard(lock_);
        from = state_;
        state_ = S::idle;
    }
    if (from != S::idle) notify(from, S::idle);
}

void RecordingSessionStateMachine::notify(RecordingSessionState from, RecordingSessionState to) const {
    if (onStateChange_) onStateChange_(from, to);
}

}  // namespace doziv
