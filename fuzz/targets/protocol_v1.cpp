// The version-1 command protocol as the engine host meets it: a line in, through the whole handler
// (reader, door rules, dispatch) against a recording control that only records what it was asked.
#include "Device/DeviceEnumerator.h"
#include "Device/DeviceMonitor.h"
#include "FuzzTarget.h"
#include "IPC/IPCHandler.h"
#include "IPC/IPCResponse.h"
#include "Utilities/Log.h"

#include <cstdlib>
#include <future>

namespace {

using namespace doziv;

template <typename T>
std::future<T> ready(T value) {
    std::promise<T> promise;
    promise.set_value(std::move(value));
    return promise.get_future();
}
std::future<void> done() {
    std::promise<void> promise;
    promise.set_value();
    return promise.get_future();
}

class InertControl : public IPCRecordingControl {
public:
    std::future<void> startRecording(const RecordingConfiguration&) override { return done(); }
    std::future<std::filesystem::path> stopRecording() override {
        return ready(std::filesystem::path("/x.mp4"));
    }
    std::future<void> pauseRecording() override { return done(); }
    std::future<void> resumeRecording() override { return done(); }
    std::future<void> restartRecording(const RecordingConfiguration&) override { return done(); }
    std::future<PermissionResult> requestAllPermissions() override {
        return ready(PermissionResult{true, true});
    }
    void setMicrophoneMuted(bool) override {}
    RecordingStatus status() const override { return {}; }
    std::string sessionStateName() const override { return "idle"; }
};

// One display, one camera, one microphone, one window, and no desktop behind them.
class FixedDevices : public DevicePlatform {
public:
    DevicePermissions checkPermissions() override { return {true, true, true}; }
    std::vector<CaptureDeviceDescription> cameras() override { return {device("cam-1")}; }
    std::optional<CaptureDeviceDescription> defaultCamera() override { return device("cam-1"); }
    std::vector<CaptureDeviceDescription> microphones() override { return {device("mic-1")}; }
    std::optional<CaptureDeviceDescription> defaultMicrophone() override { return device("mic-1"); }
    std::vector<DisplayDescription> displays() override {
        DisplayDescription display;
        display.displayID = 7;
        display.isMain = true;
        display.pixelsWide = 1920;
        display.pixelsHigh = 1080;
        return {display};
    }
    std::vector<WindowListEntry> windows(bool) override {
        WindowListEntry window;
        window.windowNumber = 1234;
        window.ownerName = "Editor";
        window.layer = 0;
        window.isOnscreen = true;
        return {window};
    }
    void startHotplugMonitoring(std::function<void(const HotplugNotification&)>) override {}

private:
    static CaptureDeviceDescription device(const char* id) {
        CaptureDeviceDescription description;
        description.uniqueID = id;
        description.localizedName = id;
        return description;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static IPCHandler* handler = [] {
        setMinimumLogLevel(LogLevel::error);
        IPCHandler::Environment environment;
        environment.operations = OperationManager::create();
        environment.devices = DeviceEnumerator::make(std::make_shared<FixedDevices>());
        environment.trackedDevices = [] { return TrackedDeviceLists{}; };
        environment.permissionStatus = [] { return DevicePermissions{}; };
        environment.systemCapabilities = [] { return SystemCapabilities::forVersion(6, 1, 0); };
        return new IPCHandler(std::make_shared<InertControl>(), environment);
    }();
    const auto answer = handler->handleCommand(doziv::fuzz::text(data, size));
    // Every answer is one JSON object the client can read back.
    const auto response = IPCResponse::fromJson(Json::parse(answer));
    if (response.success && response.error) std::abort();
    handler->operations()->cleanup(0);
    return 0;
}
