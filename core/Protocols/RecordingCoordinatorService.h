#pragma once
#include "Models/RecordingConfiguration.h"
#include "Models/RecordingStatus.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <future>

namespace doziv {

// The minimal recording interface: one session at a time, started from a configuration and stopped
// for the finished master. The recording coordinator is its implementation; tests and hosts program
// against this.
class RecordingCoordinatorService {
public:
    using StatusCallback = std::function<void(const RecordingStatus&)>;
    // Errors the session reports outside the results of the calls themselves.
    using ErrorCallback = std::function<void(std::exception_ptr)>;

    struct PermissionResult {
        bool microphone = false;
        bool screen = false;
        friend bool operator==(const PermissionResult&, const PermissionResult&) = default;
    };

    virtual ~RecordingCoordinatorService() = default;

    // A consistent snapshot of the current status.
    virtual RecordingStatus status() const = 0;

    // Called with each new status snapshot.
    virtual StatusCallback onStatusChange() const = 0;
    virtual void setOnStatusChange(StatusCallback callback) = 0;
    virtual ErrorCallback onError() const = 0;
    virtual void setOnError(ErrorCallback callback) = 0;

    // Ready once recording has begun; holds the failure (a RecordingError or the underlying error)
    // otherwise.
    virtual std::future<void> startRecording(const RecordingConfiguration& configuration) = 0;
    // Ready with the finished master's location, or the failure.
    virtual std::future<std::filesystem::path> stopRecording() = 0;
    // Never fails: a refusal is reported as false.
    virtual std::future<PermissionResult> requestAllPermissions() = 0;
};

}  // namespace doziv
