#pragma once
#include "Device/DevicePlatform.h"
#include "Device/DeviceTypes.h"
#include "IPC/IPCDispatcher.h"
#include "IPC/IPCRecordingControl.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

class DeviceEnumerator;
struct TrackedDeviceLists;

// The engine's JSON command processor: one command text in, one response text out, run against the
// recording coordinator it was made with. Seventeen actions: recording control (start, stop, pause,
// resume, restart, status) and queries (permissions, devices, mute, device health, capabilities,
// cancel, protocol information, error catalogue). Commands are not serialised: several may be
// inside the coordinator at once, and it guards its own state.
class IPCHandler {
public:
    // Everything the handler reads besides the coordinator. Empty members get the process's own.
    struct Environment {
        std::shared_ptr<OperationManager> operations;  // null: OperationManager::shared()
        std::shared_ptr<DeviceEnumerator> devices;     // null: DeviceEnumerator::shared()
        // Permission states without asking anyone (null: the enumerator's check).
        std::function<DevicePermissions()> permissionStatus;
        // The device monitor's tracked devices (null: DeviceMonitor::shared()).
        std::function<TrackedDeviceLists()> trackedDevices;
        std::function<SystemCapabilities()> systemCapabilities;  // null: SystemCapabilities::current()
        // The engine's version information (null: engineVersionInfo()).
        std::function<AnyCodableMap()> versionInfo;
    };

    explicit IPCHandler(std::shared_ptr<IPCRecordingControl> coordinator, Environment environment = {});
    IPCHandler(const IPCHandler&) = delete;
    IPCHandler& operator=(const IPCHandler&) = delete;

    // Never fails: every problem is a failure response text. Safe to call from several threads.
    std::string handleCommand(std::string_view text);

    // Whether an action waits on the coordinator, the user or the device monitor (a host runs
    // those off its reading thread).
    static bool isWaitingAction(std::string_view action);
    // Start, stop, pause, resume and restart: a host runs these one after another in the order they
    // arrived, so that a stop sent right behind a start finds the recording the start made.
    static bool isRecordingControlAction(std::string_view action);

    // "version", "major", "minor", "patch", "buildNumber", "buildDate", "gitCommit", "fullVersion",
    // "protocolVersion", "minimumMacOS".
    static AnyCodableMap engineVersionInfo();

    const std::shared_ptr<OperationManager>& operations() const { return dispatcher_.operations(); }

private:
    // Recording control (IPCHandler.cpp).
    IPCResponse handleStartRecording(const std::optional<AnyCodableMap>& params,
                                     const std::optional<std::string>& requestId);
    IPCResponse handleStopRecording(const std::optional<std::string>& requestId);
    IPCResponse handlePauseRecording(const std::optional<std::string>& requestId);
    IPCResponse handleResumeRecording(const std::optional<std::string>& requestId);
    IPCResponse handleRestartRecording(const std::optional<AnyCodableMap>& params,
                                       const std::optional<std::string>& requestId);
    IPCResponse handleStatus(const std::optional<std::string>& requestId);
    // A display, window, camera or microphone the command names that is not there, as the answer.
    std::optional<IPCResponse> missingDevice(const AnyCodableMap& params,
                                             const std::optional<std::string>& requestId);

    // Queries (IPCHandler+Queries.cpp).
    IPCResponse handleRequestPermissions(const std::optional<std::string>& requestId);
    IPCResponse handleGetDisplays(const std::optional<std::string>& requestId);
    IPCResponse handleGetCameras(const std::optional<std::string>& requestId);
    IPCResponse handleGetMicrophones(const std::optional<std::string>& requestId);
    IPCResponse handleGetWindows(const std::optional<std::string>& requestId);
    IPCResponse handleSetMicMute(const std::optional<AnyCodableMap>& params,
                                 const std::optional<std::string>& requestId);
    IPCResponse handleGetDeviceStatus(const std::optional<std::string>& requestId);
    IPCResponse handleGetSystemCapabilities(const std::optional<std::string>& requestId);

    void registerActions();
    DeviceEnumerator& devices() const;

    std::shared_ptr<IPCRecordingControl> coordinator_;
    Environment environment_;
    IPCDispatcher dispatcher_;
};

// The configuration a start or restart command asks for, with the command defaults under it.
// Keys of the wrong JSON kind are ignored here; the door (IPCParameterRules) refuses them first. A restart
// reads only "width", "height" and "frameRate".
RecordingConfiguration recordingConfigurationFromParams(const std::filesystem::path& outputURL,
                                                        const AnyCodableMap& params, bool isRestart);
// An unsigned 32-bit decimal text: an optional sign, then only digits, within range ("-0" is 0).
std::optional<uint32_t> parseUInt32Text(std::string_view text);

}  // namespace doziv
