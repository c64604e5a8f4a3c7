// The query actions of the command handler: permissions, device lists, mute, device health and the
// system's capabilities. "cancelOperation", "getProtocolInfo" and "getErrorCodes" are the
// dispatcher's own.
#include "Device/DeviceEnumerator.h"
#include "Device/DeviceMonitor.h"
#include "IPC/IPCHandler.h"
#include "Utilities/Log.h"

namespace doziv {
namespace {

AnyCodable optionalText(const std::optional<std::string>& text) {
    return text ? AnyCodable(*text) : AnyCodable();
}

AnyCodableMap displayEntry(const DisplayDevice& display) {
    return AnyCodableMap{
        {"id", display.id},
        {"name", display.name},
        {"width", display.width},
        {"height", display.height},
        {"nativeWidth", display.nativeWidth},
        {"nativeHeight", display.nativeHeight},
        {"refreshRate", display.refreshRate},
        {"scaleFactor", display.scaleFactor},
        {"dpi", display.dpi()},
        {"isConnected", display.isConnected},
        {"isMain", display.isMain},
        {"isRetina", display.isRetina()},
        {"isProMotion", display.isProMotion()},
        {"displayType", rawValue(display.displayType())},
        {"colorSpace", display.colorSpace},
        {"bitsPerPixel", display.bitsPerPixel},
    };
}

AnyCodableMap cameraEntry(const CameraDevice& camera) {
    return AnyCodableMap{
        {"id", camera.id},
        {"name", camera.name},
        {"type", rawValue(camera.type)},
        {"position", rawValue(camera.position)},
        {"isConnected", camera.isConnected},
        {"supportsFormats", AnyCodable(camera.supportsFormats)},
        {"manufacturer", optionalText(camera.manufacturer)},
        {"modelID", optionalText(camera.modelID)},
    };
}

AnyCodableMap microphoneEntry(const MicrophoneDevice& microphone) {
    AnyCodable::List rates(microphone.sampleRates.begin(), microphone.sampleRates.end());
    return AnyCodableMap{
        {"id", microphone.id},
        {"name", microphone.name},
        {"type", rawValue(microphone.type)},
        {"sampleRates", std::move(rates)},
        {"channels", microphone.channels},
        {"isConnected", microphone.isConnected},
        {"isDefault", microphone.isDefault},
        {"manufacturer", optionalText(microphone.manufacturer)},
        {"transportType", optionalText(microphone.transportType)},
    };
}

AnyCodableMap windowEntry(const WindowInfo& window) {
    return AnyCodableMap{
        {"windowId", std::to_string(window.windowId)},
        {"appName", window.appName},
        {"appBundleId", window.appBundleId.value_or("")},
        {"title", window.title},
        {"bounds", AnyCodableMap{{"x", window.bounds.x},
                                 {"y", window.bounds.y},
                                 {"width", window.bounds.width},
                                 {"height", window.bounds.height}}},
        {"displayId", window.displayId},
        {"isOnScreen", window.isOnScreen},
        {"layer", window.layer},
    };
}

// A device's health from the monitor's records of its own kind; untracked devices are healthy.
std::string healthOf(const std::string& id, const std::vector<TrackedDevice>& tracked) {
    for (const auto& record : tracked)
        if (record.id == id) return rawValue(record.healthState);
    return rawValue(DeviceHealthState::healthy);
}

template <typename Device>
AnyCodable::List statusEntries(const std::vector<Device>& devices,
                               const std::vector<TrackedDevice>& tracked) {
    AnyCodable::List list;
    for (const auto& device : devices) {
        list.emplace_back(AnyCodableMap{{"id", device.id},
                                        {"name", device.name},
                                        {"isConnected", device.isConnected},
                                        {"healthState", healthOf(device.id, tracked)}});
    }
    return list;
}

}  // namespace

IPCResponse IPCHandler::handleRequestPermissions(const std::optional<std::string>& requestId) {
    auto granted = coordinator_->requestAllPermissions().get();
    return ipcSuccessResponse("requestPermissions", requestId,
                              AnyCodableMap{{"microphone", granted.microphone}, {"screen", granted.screen}});
}

IPCResponse IPCHandler::handleGetDisplays(const std::optional<std::string>& requestId) {
    std::vector<DisplayDevice> displays;
    try {
        displays = devices().enumerateDisplays();
    } catch (const std::exception& error) {
        return ipcFailureResponse("getDisplays", requestId, errorText(error), ErrorCode::deviceNotFound);
    }
    logDebug("IPCHandler", "Got {} display(s)", displays.size());
    AnyCodable::List list;
    for (const auto& display : displays) list.emplace_back(displayEntry(display));
    return ipcSuccessResponse("getDisplays", requestId, AnyCodableMap{{"displays", std::move(list)}});
}

IPCResponse IPCHandler::handleGetCameras(const std::optional<std::string>& requestId) {
    AnyCodable::List list;
    for (const auto& camera : devices().enumerateCameras()) list.emplace_back(cameraEntry(camera));
    return ipcSuccessResponse("getCameras", requestId, AnyCodableMap{{"cameras", std::move(list)}});
}

IPCResponse IPCHandler::handleGetMicrophones(const std::optional<std::string>& requestId) {
    AnyCodable::List list;
    for (const auto& microphone : devices().enumerateMicrophones())
        list.emplace_back(microphoneEntry(microphone));
    return ipcSuccessResponse("getMicrophones", requestId, AnyCodableMap{{"microphones", std::move(list)}});
}

IPCResponse IPCHandler::handleGetWindows(const std::optional<std::string>& requestId) {
    std::vector<WindowInfo> windows;
    try {
        windows = devices().enumerateWindows(true);
    } catch (const std::exception& error) {
        return ipcFailureResponse("getWindows", requestId, errorText(error), ErrorCode::deviceNotFound);
    }
    logDebug("IPCHandler", "Got {} window(s)", windows.size());
    AnyCodable::List list;
    for (const auto& window : windows) list.emplace_back(windowEntry(window));
    return ipcSuccessResponse("getWindows", requestId, AnyCodableMap{{"windows", std::move(list)}});
}

IPCResponse IPCHandler::handleSetMicMute(const std::optional<AnyCodableMap>& params,
                                         const std::optional<std::string>& requestId) {
    const bool* muted = nullptr;
    if (params) {
        if (auto found = params->find("muted"); found != params->end()) muted = found->second.get<bool>();
    }
    if (!muted) {
        return ipcFailureResponse("setMicMute", requestId, "Missing required parameter: muted (boolean)",
                                  ErrorCode::missingParameter);
    }
    coordinator_->setMicrophoneMuted(*muted);
    return ipcSuccessResponse("setMicMute", requestId, AnyCodableMap{{"muted", *muted}});
}

IPCResponse IPCHandler::handleGetDeviceStatus(const std::optional<std::string>& requestId) {
    auto& enumerator = devices();
    auto cameras = enumerator.enumerateCameras();
    auto microphones = enumerator.enumerateMicrophones();
    std::vector<DisplayDevice> displays;
    try {
        displays = enumerator.enumerateDisplays();
    } catch (const std::exception&) {
        // An unreadable display list counts as no displays here.
    }
    const DevicePermissions permissions = environment_.permissionStatus();
    const TrackedDeviceLists tracked = environment_.trackedDevices();
    auto state = [](bool granted) { return std::string(granted ? "granted" : "notDetermined"); };
    return ipcSuccessResponse(
        "getDeviceStatus", requestId,
        AnyCodableMap{
            {"devices", AnyCodableMap{{"cameras", statusEntries(cameras, tracked.cameras)},
                                      {"microphones", statusEntries(microphones, tracked.microphones)},
                                      {"displays", statusEntries(displays, tracked.displays)}}},
            {"permissions", AnyCodableMap{{"camera", state(permissions.camera)},
                                          {"microphone", state(permissions.microphone)},
                                          {"screen", state(permissions.screen)}}},
        });
}

IPCResponse IPCHandler::handleGetSystemCapabilities(const std::optional<std::string>& requestId) {
    const SystemCapabilities capabilities = environment_.systemCapabilities();
    return ipcSuccessResponse(
        "getSystemCapabilities", requestId,
        AnyCodableMap{{"macOSVersion", capabilities.macOSVersion},
                      {"supportsScreenCaptureKitAudio", capabilities.supportsScreenCaptureKitAudio},
                      {"supportsHDRCapture", capabilities.supportsHDRCapture},
                      {"supportsContinuityCamera", capabilities.supportsContinuityCamera}});
}

}  // namespace doziv
