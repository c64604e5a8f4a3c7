#pragma once
// A scripted coordinator and device platform for the command handler's tests.
#include "Device/DeviceEnumerator.h"
#include "Device/DeviceMonitor.h"
#include "IPC/IPCHandler.h"
#include "Models/RecordingError.h"
#include "Utilities/Json.h"
#include "Utilities/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace doziv::test {

template <typename T>
std::future<T> ready(T value) {
    std::promise<T> promise;
    promise.set_value(std::move(value));
    return promise.get_future();
}
inline std::future<void> readyVoid() {
    std::promise<void> promise;
    promise.set_value();
    return promise.get_future();
}
template <typename T>
std::future<T> failed(std::exception_ptr error) {
    std::promise<T> promise;
    promise.set_exception(error);
    return promise.get_future();
}

class FakeRecordingControl : public IPCRecordingControl {
public:
    std::future<void> startRecording(const RecordingConfiguration& configuration) override {
        std::lock_guard guard(lock);
        calls.push_back("start");
        started = configuration;
        if (startError) return failed<void>(startError);
        state = "recording";
        return readyVoid();
    }
    std::future<std::filesystem::path> stopRecording() override {
        std::lock_guard guard(lock);
        calls.push_back("stop");
        if (stopError) return failed<std::filesystem::path>(stopError);
        state = "completed";
        return ready(stopResult);
    }
    std::future<void> pauseRecording() override {
        std::lock_guard guard(lock);
        calls.push_back("pause");
        if (pauseError) return failed<void>(pauseError);
        state = "paused";
        return readyVoid();
    }
    std::future<void> resumeRecording() override {
        std::lock_guard guard(lock);
        calls.push_back("resume");
        if (resumeError) return failed<void>(resumeError);
        state = "recording";
        return readyVoid();
    }
    std::future<void> restartRecording(const RecordingConfiguration& configuration) override {
        std::lock_guard guard(lock);
        calls.push_back("restart");
        started = configuration;
        if (startError) return failed<void>(startError);
        state = "recording";
        return readyVoid();
    }
    std::future<PermissionResult> requestAllPermissions() override {
        std::lock_guard guard(lock);
        calls.push_back("permissions");
        return ready(permissions);
    }
    void setMicrophoneMuted(bool value) override {
        std::lock_guard guard(lock);
        calls.push_back(value ? "mute" : "unmute");
        muted = value;
    }
    RecordingStatus status() const override {
        std::lock_guard guard(lock);
        return currentStatus;
    }
    std::string sessionStateName() const override {
        std::lock_guard guard(lock);
        return state;
    }

    mutable std::mutex lock;
    std::vector<std::string> calls;
    std::optional<RecordingConfiguration> started;
    std::exception_ptr startError, stopError, pauseError, resumeError;
    std::filesystem::path stopResult = "/videos/Doziv/master.mp4";
    PermissionResult permissions{true, false};
    std::optional<bool> muted;
    RecordingStatus currentStatus;
    std::string state = "idle";
};

class FakeDevicePlatform : public DevicePlatform {
public:
    DevicePermissions checkPermissions() override { return permissions; }
    std::vector<CaptureDeviceDescription> cameras() override { return cameraList; }
    std::optional<CaptureDeviceDescription> defaultCamera() override { return std::nullopt; }
    std::vector<CaptureDeviceDescription> microphones() override { return microphoneList; }
    std::optional<CaptureDeviceDescription> defaultMicrophone() override { return std::nullopt; }
    std::vector<DisplayDescription> displays() override {
        if (displaysFail) throw DeviceEnumeratorError::displayListFailed(1001);
        return displayList;
    }
    std::vector<WindowListEntry> windows(bool) override { return windowList; }
    void startHotplugMonitoring(std::function<void(const HotplugNotification&)>) override {}

    DevicePermissions permissions{true, true, true};
    std::vector<CaptureDeviceDescription> cameraList, microphoneList;
    std::vector<DisplayDescription> displayList;
    std::vector<WindowListEntry> windowList;
    bool displaysFail = false;
};

// A handler over the fakes with its own operation table, and the log lines it wrote.
struct HandlerFixture {
    HandlerFixture() {
        setLogSink([this](std::string_view line) {
            std::lock_guard guard(logLock);
            log.emplace_back(line);
        });
        IPCHandler::Environment environment;
        environment.operations = operations;
        environment.devices = DeviceEnumerator::make(platform);
        environment.trackedDevices = [this] { return tracked; };
        environment.permissionStatus = [this] { return platform->permissions; };
        environment.systemCapabilities = [] { return SystemCapabilities::forVersion(14, 2, 1); };
        handler = std::make_unique<IPCHandler>(coordinator, environment);
    }
    ~HandlerFixture() { setLogSink(nullptr); }

    Json send(const std::string& text) { return Json::parse(handler->handleCommand(text)); }
    Json send(const char* text) { return send(std::string(text)); }
    Json send(const Json& command) { return send(command.dump()); }

    std::shared_ptr<FakeRecordingControl> coordinator = std::make_shared<FakeRecordingControl>();
    std::shared_ptr<FakeDevicePlatform> platform = std::make_shared<FakeDevicePlatform>();
    std::shared_ptr<OperationManager> operations = OperationManager::create();
    TrackedDeviceLists tracked;
    std::unique_ptr<IPCHandler> handler;
    std::mutex logLock;
    std::vector<std::string> log;
};

}  // namespace doziv::test
