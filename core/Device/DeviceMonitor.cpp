#include "Device/DeviceMonitor.h"

#include "Device/DevicePlatformRegistry.h"
#include "Models/DeviceHealthState.h"
#include "Utilities/MainThread.h"

#include <array>

namespace doziv {
namespace {

constexpr std::array<std::pair<DeviceMonitorEventType, std::string_view>, 14> kEventTypes = {{
    {DeviceMonitorEventType::cameraConnected, "cameraConnected"},
    {DeviceMonitorEventType::cameraDisconnected, "cameraDisconnected"},
    {DeviceMonitorEventType::cameraRecovering, "cameraRecovering"},
    {DeviceMonitorEventType::cameraRecovered, "cameraRecovered"},
    {DeviceMonitorEventType::cameraFailed, "cameraFailed"},
    {DeviceMonitorEventType::microphoneConnected, "microphoneConnected"},
    {DeviceMonitorEventType::microphoneDisconnected, "microphoneDisconnected"},
    {DeviceMonitorEventType::microphoneRecovering, "microphoneRecovering"},
    {DeviceMonitorEventType::microphoneRecovered, "microphoneRecovered"},
    {DeviceMonitorEventType::microphoneFailed, "microphoneFailed"},
    {DeviceMonitorEventType::displayConnected, "displayConnected"},
    {DeviceMonitorEventType::displayDisconnected, "displayDisconnected"},
    {DeviceMonitorEventType::displayReconfigured, "displayReconfigured"},
    {DeviceMonitorEventType::permissionRevoked, "permissionRevoked"},
}};

bool isLost(DeviceHealthState state) {
    return state == DeviceHealthState::disconnected || state == DeviceHealthState::recovering;
}

// The per-kind vocabulary of cameras and microphones.
struct KindTexts {
    DeviceMonitorEventType connected, disconnected, recovering, recovered, failed;
    const char* reconnected;  // "… reconnected successfully"
    const char* disconnectedInUse;
    const char* recoveringPrefix;
    const char* failedPrefix;
    const char* recoveredText;
};

const KindTexts kCameraTexts{DeviceMonitorEventType::cameraConnected,
                             DeviceMonitorEventType::cameraDisconnected,
                             DeviceMonitorEventType::cameraRecovering,
                             DeviceMonitorEventType::cameraRecovered,
                             DeviceMonitorEventType::cameraFailed,
                             "Camera reconnected successfully",
                             "Camera was disconnected during active use",
                             "Attempting camera recovery (attempt ",
                             "Camera recovery failed after ",
                             "Camera recovered"};
const KindTexts kMicrophoneTexts{DeviceMonitorEventType::microphoneConnected,
                                 DeviceMonitorEventType::microphoneDisconnected,
                                 DeviceMonitorEventType::microphoneRecovering,
                                 DeviceMonitorEventType::microphoneRecovered,
                                 DeviceMonitorEventType::microphoneFailed,
                                 "Microphone reconnected successfully",
                                 "Microphone was disconnected during active use",
                                 "Attempting microphone recovery (attempt ",
                                 "Microphone recovery failed after ",
                                 "Microphone recovered"};

}  // namespace

std::string_view rawValue(DeviceMonitorEventType type) {
    for (const auto& [value, text] : kEventTypes)
        if (value == type) return text;
    return "cameraConnected";
}

std::optional<DeviceMonitorEventType> deviceMonitorEventTypeFromRawValue(std::string_view text) {
    for (const auto& [value, raw] : kEventTypes)
        if (raw == text) return value;
    return std::nullopt;
}

DeviceMonitorEvent::DeviceMonitorEvent(DeviceMonitorEventType type, std::string deviceId,
                                       std::string deviceName, DeviceHealthState healthState,
                                       int64_t recoveryAttempts, std::optional<std::string> message)
    : type(type),
      deviceId(std::move(deviceId)),
      deviceName(std::move(deviceName)),
      healthState(healthState),
      recoveryAttempts(recoveryAttempts),
      timestamp(std::chrono::system_clock::now()),
      message(std::move(message)) {}

Json DeviceMonitorEvent::toJson() const {
    Json object = Json::object();
    object["type"] = std::string(rawValue(type));
    object["deviceId"] = deviceId;
    object["deviceName"] = deviceName;
    object["healthState"] = rawValue(healthState);
    object["recoveryAttempts"] = recoveryAttempts;
    object["timestamp"] = json::toReferenceSeconds(timestamp);
    if (message) object["message"] = *message;
    return object;
}

DeviceMonitorEvent DeviceMonitorEvent::fromJson(const Json& object) {
    constexpr std::string_view path = "event";
    json::requireObject(object, path);
    DeviceMonitorEvent event;
    auto typeText = json::requiredString(object, "type", path);
    auto type = deviceMonitorEventTypeFromRawValue(typeText);
    if (!type) throw JsonError("event.type: unknown value \"" + typeText + "\"");
    event.type = *type;
    event.deviceId = json::requiredString(object, "deviceId", path);
    event.deviceName = json::requiredString(object, "deviceName", path);
    auto healthText = json::requiredString(object, "healthState", path);
    auto health = deviceHealthStateFromRawValue(healthText);
    if (!health) throw JsonError("event.healthState: unknown value \"" + healthText + "\"");
    event.healthState = *health;
    event.recoveryAttempts = json::requiredInt(object, "recoveryAttempts", path);
    event.timestamp = json::fromReferenceSeconds(json::requiredDouble(object, "timestamp", path));
    event.message = json::optionalString(object, "message", path);
    return event;
}

TrackedDevice::TrackedDevice(std::string id, std::string name, std::string type)
    : id(std::move(id)),
      name(std::move(name)),
      type(std::move(type)),
      lastSeen(std::chrono::system_clock::now()) {}

// MARK: - Construction

DeviceMonitor& DeviceMonitor::shared() {
    static std::shared_ptr<DeviceMonitor>* instance = new std::shared_ptr<DeviceMonitor>(make({}));
    return **instance;
}

std::shared_ptr<DeviceMonitor> DeviceMonitor::make(Environment environment) {
    return std::shared_ptr<DeviceMonitor>(new DeviceMonitor(std::move(environment)));
}

DeviceMonitor::DeviceMonitor(Environment environment) : environment_(std::move(environment)) {
    if (!environment_.deliver)
        environment_.deliver = [](std::function<void()> work) { MainThread::post(std::move(work)); };
    if (!environment_.scheduleRecoveryPass) {
        environment_.scheduleRecoveryPass = [this](std::chrono::nanoseconds delay,
                                                   std::function<void()> work) {
            recoveryQueue_.asyncAfter(delay, std::move(work));
        };
    }
}

DeviceMonitor::~DeviceMonitor() {
    if (isMonitoring_ && environment_.platform) environment_.platform->stopObserving();
}

// MARK: - Start and stop

void DeviceMonitor::startMonitoring() {
    if (isMonitoring_) return;
    isMonitoring_ = true;
    if (!environment_.platform) environment_.platform = DevicePlatformRegistry::makeMonitorPlatform();
    std::weak_ptr<DeviceMonitor> weak = weak_from_this();
    environment_.platform->startObserving(
        [weak](bool connected, const DeviceMonitorPlatform::CaptureDevice& device) {
            if (auto self = weak.lock()) {
                connected ? self->handleDeviceConnected(device) : self->handleDeviceDisconnected(device);
            }
        },
        [weak](uint32_t displayId, uint32_t flags) {
            if (auto self = weak.lock()) self->handleDisplayReconfiguration(displayId, flags);
        });
}

void DeviceMonitor::stopMonitoring() {
    if (!isMonitoring_) return;
    isMonitoring_ = false;
    environment_.platform->stopObserving();
    queue_.sync([this] {
        trackedCameras_.clear();
        trackedMicrophones_.clear();
        trackedDisplays_.clear();
    });
}

void DeviceMonitor::setDelegate(std::weak_ptr<DeviceMonitorDelegate> delegate) {
    std::lock_guard guard(observersLock_);
    delegate_ = std::move(delegate);
}

void DeviceMonitor::setOnDeviceEvent(std::function<void(const DeviceMonitorEvent&)> handler) {
    std::lock_guard guard(observersLock_);
    onDeviceEvent_ = std::move(handler);
}

// MARK: - Tracking

void DeviceMonitor::track(Table DeviceMonitor::*table, const std::string& id, const std::string& name,
                          const char* type) {
    queue_.async([weak = weak_from_this(), table, id, name, type] {
        auto self = weak.lock();
        if (!self) return;
        auto& records = (*self).*table;
        auto found = records.find(id);
        if (found == records.end()) {
            records.emplace(id, TrackedDevice(id, name, type));
        } else {
            found->second.isActive = true;
            found->second.lastSeen = std::chrono::system_clock::now();
        }
    });
}

void DeviceMonitor::untrack(Table DeviceMonitor::*table, const std::string& id) {
    queue_.async([weak = weak_from_this(), table, id] {
        auto self = weak.lock();
        if (!self) return;
        auto& records = (*self).*table;
        if (auto found = records.find(id); found != records.end()) found->second.isActive = false;
    });
}

void DeviceMonitor::trackCamera(const std::string& id, const std::string& name) {
    track(&DeviceMonitor::trackedCameras_, id, name, "camera");
}
void DeviceMonitor::trackMicrophone(const std::string& id, const std::string& name) {
    track(&DeviceMonitor::trackedMicrophones_, id, name, "microphone");
}
void DeviceMonitor::trackDisplay(const std::string& id, const std::string& name) {
    track(&DeviceMonitor::trackedDisplays_, id, name, "display");
}
void DeviceMonitor::untrackCamera(const std::string& id) {
    untrack(&DeviceMonitor::trackedCameras_, id);
}
void DeviceMonitor::untrackMicrophone(const std::string& id) {
    untrack(&DeviceMonitor::trackedMicrophones_, id);
}
void DeviceMonitor::untrackDisplay(const std::string& id) {
    untrack(&DeviceMonitor::trackedDisplays_, id);
}

std::optional<DeviceHealthState> DeviceMonitor::getDeviceHealth(const std::string& deviceId) {
    std::optional<DeviceHealthState> health;
    queue_.sync([&] {
        for (Table* records : {&trackedCameras_, &trackedMicrophones_, &trackedDisplays_}) {
            if (auto found = records->find(deviceId); found != records->end()) {
                health = found->second.healthState;
                return;
            }
        }
    });
    return health;
}

TrackedDeviceLists DeviceMonitor::getAllTrackedDevices() {
    TrackedDeviceLists lists;
    queue_.sync([&] {
        for (const auto& [id, record] : trackedCameras_) lists.cameras.push_back(record);
        for (const auto& [id, record] : trackedMicrophones_) lists.microphones.push_back(record);
        for (const auto& [id, record] : trackedDisplays_) lists.displays.push_back(record);
    });
    return lists;
}

void DeviceMonitor::reportDeviceError(const std::string& deviceId, const std::string& deviceType,
                                      std::exception_ptr) {
    Table DeviceMonitor::*table = nullptr;
    if (deviceType == "camera")
        table = &DeviceMonitor::trackedCameras_;
    else if (deviceType == "microphone")
        table = &DeviceMonitor::trackedMicrophones_;
    else if (deviceType == "display")
        table = &DeviceMonitor::trackedDisplays_;
    else
        return;
    queue_.async([weak = weak_from_this(), table, deviceId] {
        auto self = weak.lock();
        if (!self) return;
        auto& records = (*self).*table;
        if (auto found = records.find(deviceId); found != records.end()) {
            found->second.healthState = DeviceHealthState::degraded;
        }
    });
}

void DeviceMonitor::resetDeviceHealth(const std::string& deviceId) {
    queue_.async([weak = weak_from_this(), deviceId] {
        auto self = weak.lock();
        if (!self) return;
        for (Table* records : {&self->trackedCameras_, &self->trackedMicrophones_}) {
            if (auto found = records->find(deviceId); found != records->end()) {
                found->second.healthState = DeviceHealthState::healthy;
                found->second.recoveryAttempts = 0;
            }
        }
        // A display's attempt count is its own affair; only its health is reset.
        if (auto found = self->trackedDisplays_.find(deviceId); found != self->trackedDisplays_.end()) {
            found->second.healthState = DeviceHealthState::healthy;
        }
    });
}

// MARK: - Capture devices

void DeviceMonitor::handleDeviceConnected(const DeviceMonitorPlatform::CaptureDevice& device) {
    if (!device.hasVideo && !device.hasAudio) return;
    Kind kind = device.hasVideo ? Kind::camera : Kind::microphone;
    queue_.async([weak = weak_from_this(), kind, device] {
        if (auto self = weak.lock()) self->handleConnected(kind, device.uniqueID, device.localizedName);
    });
}

void DeviceMonitor::handleDeviceDisconnected(const DeviceMonitorPlatform::CaptureDevice& device) {
    if (!device.hasVideo && !device.hasAudio) return;
    Kind kind = device.hasVideo ? Kind::camera : Kind::microphone;
    queue_.async([weak = weak_from_this(), kind, device] {
        if (auto self = weak.lock()) self->handleDisconnected(kind, device.uniqueID, device.localizedName);
    });
}

void DeviceMonitor::handleConnected(Kind kind, const std::string& id, const std::string& name) {
    const KindTexts& texts = kind == Kind::camera ? kCameraTexts : kMicrophoneTexts;
    auto& records = table(kind);
    if (auto found = records.find(id);
        found != records.end() && found->second.isActive && isLost(found->second.healthState)) {
        found->second.healthState = DeviceHealthState::healthy;
        found->second.recoveryAttempts = 0;
        emitEvent({texts.recovered, id, name, DeviceHealthState::healthy, 0, texts.reconnected});
        notifyDelegate([kind, id](DeviceMonitorDelegate& d, DeviceMonitor& m) {
            kind == Kind::camera ? d.cameraRecovered(m, id) : d.microphoneRecovered(m, id);
        });
    }
    emitEvent({texts.connected, id, name, DeviceHealthState::healthy, 0});
}

void DeviceMonitor::handleDisconnected(Kind kind, const std::string& id, const std::string& name) {
    const KindTexts& texts = kind == Kind::camera ? kCameraTexts : kMicrophoneTexts;
    auto& records = table(kind);
    auto found = records.find(id);
    if (found == records.end() || !found->second.isActive) {
        emitEvent({texts.disconnected, id, name, DeviceHealthState::disconnected, 0});
        return;
    }
    found->second.healthState = DeviceHealthState::disconnected;
    emitEvent({texts.disconnected, id, name, DeviceHealthState::disconnected, 0, texts.disconnectedInUse});
    notifyDelegate([kind, id](DeviceMonitorDelegate& d, DeviceMonitor& m) {
        kind == Kind::camera ? d.cameraDisconnected(m, id) : d.microphoneDisconnected(m, id);
    });
    attemptRecovery(kind, id, name);
}

void DeviceMonitor::attemptRecovery(Kind kind, const std::string& id, const std::string& name) {
    auto delay = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(recoveryDelaySeconds));
    environment_.scheduleRecoveryPass(delay, [weak = weak_from_this(), kind, id, name] {
        if (auto self = weak.lock()) self->recoveryPass(kind, id, name);
    });
}

void DeviceMonitor::recoveryPass(Kind kind, const std::string& id, const std::string& name) {
    const KindTexts& texts = kind == Kind::camera ? kCameraTexts : kMicrophoneTexts;
    queue_.sync([&] {
        auto& records = table(kind);
        auto found = records.find(id);
        if (found == records.end() || !found->second.isActive || !isLost(found->second.healthState)) return;
        int64_t attempt = ++found->second.recoveryAttempts;
        if (attempt <= maxRecoveryAttempts) {
            found->second.healthState = DeviceHealthState::recovering;
            emitEvent({texts.recovering, id, name, DeviceHealthState::recovering, attempt,
                       texts.recoveringPrefix + std::to_string(attempt) + "/" +
                           std::to_string(maxRecoveryAttempts) + ")"});
        } else {
            found->second.healthState = DeviceHealthState::failed;
            emitEvent({texts.failed, id, name, DeviceHealthState::failed, attempt,
                       texts.failedPrefix + std::to_string(attempt) + " attempts"});
        }
    });

    if (environment_.platform && environment_.platform->isDevicePresent(id)) {
        queue_.async([self = shared_from_this(), kind, id, name, &texts] {
            auto& records = self->table(kind);
            if (auto found = records.find(id); found != records.end()) {
                found->second.healthState = DeviceHealthState::healthy;
                found->second.recoveryAttempts = 0;
            }
            self->emitEvent({texts.recovered, id, name, DeviceHealthState::healthy, 0, texts.recoveredText});
            self->notifyDelegate([kind, id](DeviceMonitorDelegate& d, DeviceMonitor& m) {
                kind == Kind::camera ? d.cameraRecovered(m, id) : d.microphoneRecovered(m, id);
            });
        });
        return;
    }
    attemptRecovery(kind, id, name);
}

// MARK: - Displays

void DeviceMonitor::handleDisplayReconfiguration(uint32_t displayId, uint32_t flags) {
    queue_.async([weak = weak_from_this(), displayId, flags] {
        auto self = weak.lock();
        if (!self) return;
        const std::string id = std::to_string(displayId);
        const std::string name = "Display " + id;
        auto found = self->trackedDisplays_.find(id);
        const bool active = found != self->trackedDisplays_.end() && found->second.isActive;
        if (flags & DeviceMonitorPlatform::displayRemoved) {
            if (!active) return;
            found->second.healthState = DeviceHealthState::disconnected;
            self->emitEvent({DeviceMonitorEventType::displayDisconnected, id, name,
                             DeviceHealthState::disconnected, 0, "Display was disconnected"});
            self->notifyDelegate(
                [id](DeviceMonitorDelegate& d, DeviceMonitor& m) { d.displayDisconnected(m, id); });
        } else if (flags & DeviceMonitorPlatform::displayAdded) {
            if (active) found->second.healthState = DeviceHealthState::healthy;
            self->emitEvent(
                {DeviceMonitorEventType::displayConnected, id, name, DeviceHealthState::healthy, 0});
        } else if (flags & (DeviceMonitorPlatform::displayMoved | DeviceMonitorPlatform::displaySetMode)) {
            if (active) {
                self->emitEvent({DeviceMonitorEventType::displayReconfigured, id, name,
                                 DeviceHealthState::healthy, 0, "Display configuration changed"});
            }
        }
    });
}

// MARK: - Delivery

void DeviceMonitor::emitEvent(const DeviceMonitorEvent& event) {
    environment_.deliver([weak = weak_from_this(), event] {
        auto self = weak.lock();
        if (!self) return;
        std::function<void(const DeviceMonitorEvent&)> handler;
        std::shared_ptr<DeviceMonitorDelegate> delegate;
        {
            std::lock_guard guard(self->observersLock_);
            handler = self->onDeviceEvent_;
            delegate = self->delegate_.lock();
        }
        if (handler) handler(event);
        if (delegate) delegate->deviceMonitor(*self, event);
    });
}

void DeviceMonitor::notifyDelegate(std::function<void(DeviceMonitorDelegate&, DeviceMonitor&)> notice) {
    environment_.deliver([weak = weak_from_this(), notice = std::move(notice)] {
        auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<DeviceMonitorDelegate> delegate;
        {
            std::lock_guard guard(self->observersLock_);
            delegate = self->delegate_.lock();
        }
        if (delegate) notice(*delegate, *self);
    });
}

}  // namespace doziv
