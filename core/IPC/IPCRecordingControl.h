#pragma once
#include "Models/RecordingConfiguration.h"
#include "Models/RecordingStatus.h"
#include "Protocols/RecordingCoordinatorService.h"

#include <filesystem>
#include <future>
#include <string>

namespace doziv {

// What the command handler needs of the recording coordinator. The coordinator answers each call
// with a future that holds its own error (a RecordingError) on failure; the handler passes the
// error's text on unchanged.
class IPCRecordingControl {
public:
    using PermissionResult = RecordingCoordinatorService::PermissionResult;

    virtual ~IPCRecordingControl() = default;

    virtual std::future<void> startRecording(const RecordingConfiguration& configuration) = 0;
    virtual std::future<std::filesystem::path> stopRecording() = 0;
    virtual std::future<void> pauseRecording() = 0;
    virtual std::future<void> resumeRecording() = 0;
    // Ends the current session (a normal stop when recording or paused) and starts a new one.
    virtual std::future<void> restartRecording(const RecordingConfiguration& configuration) = 0;
    virtual std::future<PermissionResult> requestAllPermissions() = 0;
    virtual void setMicrophoneMuted(bool muted) = 0;

    virtual RecordingStatus status() const = 0;
    // The session state's raw text ("idle", "recording", "paused", …).
    virtual std::string sessionStateName() const = 0;
};

}  // namespace doziv
