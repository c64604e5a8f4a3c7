#pragma once
// Health of the cameras, microphones and displays a client asks to track: hot-plug and display
// changes from the platform, a recovery pass once a second for a lost camera or microphone, and an
// event for every happening, delivered on the main thread.
#include "Models/DeviceHealthState.h"
#include "Utilities/Json.h"
#include "Utilities/SerialQueue.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

enum class DeviceMonitorEventType {
    cameraConnected,
    cameraDisconnected,
    cameraRecovering,
    cameraRecovered,
    cameraFailed,
    microphoneConnected,
    microphoneDisconnected,
    microphoneRecovering,
    microphoneRecovered,
    microphoneFailed,
    displayConnected,
    displayDisconnected,
    displayReconfigured,
    permissionRevoked,
};

std::string_view rawValue(DeviceMonitorEventType type);
std::optional<DeviceMonitorEventType> deviceMonitorEventTypeFromRawValue(std::string_view text);

struct DeviceMonitorEvent {
    DeviceMonitorEventType type = DeviceMonitorEventType::cameraConnected;
    std::string deviceId;
    std::string deviceName;
    DeviceHealthState healthState = DeviceHealthState::healthy;
    int64_t recoveryAttempts = 0;
    std::chrono::system_clock::time_point timestamp;
    std::optional<std::string> message;

    DeviceMonitorEvent() = default;
    // Stamps the current time.
    DeviceMonitorEvent(DeviceMonitorEventType type, std::string deviceId, std::string deviceName,
                       DeviceHealthState healthState, int64_t recoveryAttempts,
                       std::optional<std::string> message = std::nullopt);

    // "timestamp" as seconds since 2001-01-01; "message" left out when absent.
    Json toJson() const;
    // The first six keys are required; a missing or null "message" is none. Throws JsonError.
    static DeviceMonitorEvent fromJson(const Json& object);
};

struct TrackedDevice {
    std::string id;
    std::string name;
    std::string type;  // "camera", "microphone" or "display"
    DeviceHealthState healthState = DeviceHealthState::healthy;
    int64_t recoveryAttempts = 0;
    std::chrono::system_clock::time_point lastSeen;
    bool isActive = true;

    TrackedDevice(std::string id, std::string name, std::string type);
};

struct TrackedDeviceLists {
    std::vector<TrackedDevice> cameras;
    std::vector<TrackedDevice> microphones;
    std::vector<TrackedDevice> displays;
};

class DeviceMonitor;

// Every notice has an empty default, so a client implements only what it needs.
class DeviceMonitorDelegate {
public:
    virtual ~DeviceMonitorDelegate() = default;
    virtual void deviceMonitor(DeviceMonitor&, const DeviceMonitorEvent&) {}
    virtual void cameraDisconnected(DeviceMonitor&, const std::string& /*deviceId*/) {}
    virtual void microphoneDisconnected(DeviceMonitor&, const std::string& /*deviceId*/) {}
    virtual void displayDisconnected(DeviceMonitor&, const std::string& /*deviceId*/) {}
    virtual void cameraRecovered(DeviceMonitor&, const std::string& /*deviceId*/) {}
    virtual void microphoneRecovered(DeviceMonitor&, const std::string& /*deviceId*/) {}
};

// What the monitor needs of the platform: capture-device hot-plug, display changes and a lookup.
class DeviceMonitorPlatform {
public:
    struct CaptureDevice {
        std::string uniqueID;
        std::string localizedName;
        bool hasVideo = false;
        bool hasAudio = false;
    };
    // Display change flags.
    static constexpr uint32_t displayBeginConfiguration = 0x1;
    static constexpr uint32_t displayMoved = 0x2;
    static constexpr uint32_t displaySetMain = 0x4;
    static constexpr uint32_t displaySetMode = 0x8;
    static constexpr uint32_t displayAdded = 0x10;
    static constexpr uint32_t displayRemoved = 0x20;

    using DeviceHandler = std::function<void(bool connected, const CaptureDevice& device)>;
    using DisplayHandler = std::function<void(uint32_t displayId, uint32_t flags)>;

    virtual ~DeviceMonitorPlatform() = default;
    // Handlers may be called on any thread until stopObserving returns.
    virtual void startObserving(DeviceHandler onDevice, DisplayHandler onDisplay) = 0;
    virtual void stopObserving() = 0;
    virtual bool isDevicePresent(const std::string& uniqueID) = 0;
};

class DeviceMonitor : public std::enable_shared_from_this<DeviceMonitor> {
public:
    static constexpr int64_t maxRecoveryAttempts = 3;
    static constexpr double recoveryDelaySeconds = 1.0;

    using Executor = std::function<void(std::function<void()>)>;
    using DelayedExecutor = std::function<void(std::chrono::nanoseconds delay, std::function<void()> work)>;

    struct Environment {
        std::shared_ptr<DeviceMonitorPlatform> platform;  // null: DevicePlatformRegistry's
        Executor deliver;                                 // null: MainThread::post
        DelayedExecutor scheduleRecoveryPass;             // null: the recovery queue after the delay
    };

    // The process's monitor, made on first use and kept for the process.
    static DeviceMonitor& shared();
    static std::shared_ptr<DeviceMonitor> make(Environment environment);
    ~DeviceMonitor();

    // Main thread, like the delegate and the closure.
    void startMonitoring();
    void stopMonitoring();
    void setDelegate(std::weak_ptr<DeviceMonitorDelegate> delegate);
    void setOnDeviceEvent(std::function<void(const DeviceMonitorEvent&)> handler);

    void trackCamera(const std::string& id, const std::string& name);
    void trackMicrophone(const std::string& id, const std::string& name);
    void trackDisplay(const std::string& id, const std::string& name);
    void untrackCamera(const std::string& id);
    void untrackMicrophone(const std::string& id);
    void untrackDisplay(const std::string& id);

    // Wait for the monitor queue: not from work on it.
    std::optional<DeviceHealthState> getDeviceHealth(const std::string& deviceId);
    TrackedDeviceLists getAllTrackedDevices();

    // "camera", "microphone" or "display" exactly; the error itself is not kept.
    void reportDeviceError(const std::string& deviceId, const std::string& deviceType,
                           std::exception_ptr error);
    void resetDeviceHealth(const std::string& deviceId);

    // The platform's notices (public so a platform or a test can feed them).
    void handleDeviceConnected(const DeviceMonitorPlatform::CaptureDevice& device);
    void handleDeviceDisconnected(const DeviceMonitorPlatform::CaptureDevice& device);
    void handleDisplayReconfiguration(uint32_t displayId, uint32_t flags);

private:
    enum class Kind { camera, microphone };
    using Table = std::map<std::string, TrackedDevice>;

    explicit DeviceMonitor(Environment environment);
    Table& table(Kind kind) { return kind == Kind::camera ? trackedCameras_ : trackedMicrophones_; }
    void track(Table DeviceMonitor::*table, const std::string& id, const std::string& name, const char* type);
    void untrack(Table DeviceMonitor::*table, const std::string& id);
    void handleConnected(Kind kind, const std::string& id, const std::string& name);
    void handleDisconnected(Kind kind, const std::string& id, const std::string& name);
    void attemptRecovery(Kind kind, const std::string& id, const std::string& name);
    void recoveryPass(Kind kind, const std::string& id, const std::string& name);
    void emitEvent(const DeviceMonitorEvent& event);
    void notifyDelegate(std::function<void(DeviceMonitorDelegate&, DeviceMonitor&)> notice);

    Environment environment_;
    std::mutex observersLock_;
    std::weak_ptr<DeviceMonitorDelegate> delegate_;
    std::function<void(const DeviceMonitorEvent&)> onDeviceEvent_;
    bool isMonitoring_ = false;
    // Guarded by queue_.
    Table trackedCameras_;
    Table trackedMicrophones_;
    Table trackedDisplays_;
    SerialQueue recoveryQueue_{"com.doziv.devicemonitor.recovery"};
    SerialQueue queue_{"com.doziv.devicemonitor"};
};

}  // namespace doziv
