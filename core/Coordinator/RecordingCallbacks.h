#pragma once
// The listeners an application sets on a recording coordinator. Any thread may replace one while a
// capture thread reads it, so each is read and replaced under one lock, and called on a copy.
#include "Coordinator/DriftMonitor.h"
#include "Models/RecordingSessionEvent.h"
#include "Protocols/RecordingCoordinatorService.h"

#include <functional>
#include <mutex>
#include <string>

namespace doziv {

class RecordingCallbacks {
public:
    using SessionEventCallback = std::function<void(const RecordingSessionEvent&)>;
    using DriftWarningCallback = std::function<void(const DriftMonitor::DriftEvent&)>;
    using HUDMessageCallback = std::function<void(const std::string& message, const std::string& icon)>;

    struct Set {
        RecordingCoordinatorService::StatusCallback statusChange;
        RecordingCoordinatorService::ErrorCallback error;
        SessionEventCallback sessionEvent;
        DriftWarningCallback driftWarning;
        HUDMessageCallback focusZoomHUDMessage;
        std::function<void()> overlayCompositionFallback;
        std::function<void()> cameraSidecarFailure;
    };

    template <typename Callback>
    Callback get(Callback Set::*which) const {
        std::lock_guard guard(lock_);
        return set_.*which;
    }
    template <typename Callback>
    void set(Callback Set::*which, Callback callback) {
        std::lock_guard guard(lock_);
        set_.*which = std::move(callback);
    }

private:
    mutable std::mutex lock_;
    Set set_;
};

}  // namespace doziv
