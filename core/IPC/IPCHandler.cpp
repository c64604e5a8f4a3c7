#include "IPC/IPCHandler.h"

#include "Device/DeviceEnumerator.h"
#include "Device/DeviceMonitor.h"
#include "IPC/IPCProtocolVersion.h"
#include "Utilities/Storage/RecordingProjectStorage.h"

#include <charconv>

namespace doziv {
namespace {

template <typename T>
const T* param(const std::optional<AnyCodableMap>& params, std::string_view key) {
    if (!params) return nullptr;
    auto found = params->find(std::string(key));
    return found == params->end() ? nullptr : found->second.get<T>();
}

template <typename T>
const T* param(const AnyCodableMap& params, std::string_view key) {
    auto found = params.find(std::string(key));
    return found == params.end() ? nullptr : found->second.get<T>();
}

// The text a coordinator failure is answered with.
std::string describe(const std::exception_ptr& error) {
    return errorText(error, "Unknown error");
}

// The folder the user chose may be reached through symbolic links (a videos folder linked to another
// disk): it is resolved once here. Below it nothing is followed: the project folder and the file are
// kept as named, and storage refuses a link there.
std::filesystem::path resolvedOutputPath(const std::filesystem::path& url) {
    auto chosen = url.parent_path();
    auto below = url.filename();
    if (RecordingProjectStorage::entryExists(chosen / std::string(RecordingProjectStorage::manifestName))) {
        below = chosen.filename() / below;
        chosen = chosen.parent_path();
    }
    std::error_code error;
    auto resolved = std::filesystem::canonical(chosen, error);
    return error ? url : resolved / below;
}

std::string stringOr(const AnyCodableMap& info, const char* key, const char* fallback) {
    if (const auto* text = param<std::string>(info, key)) return *text;
    return fallback;
}

}  // namespace

std::optional<uint32_t> parseUInt32Text(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > UINT32_MAX) return std::nullopt;
    if (negative && value != 0) return std::nullopt;
    return static_cast<uint32_t>(value);
}

RecordingConfiguration recordingConfigurationFromParams(const std::filesystem::path& outputURL,
                                                        const AnyCodableMap& params, bool isRestart) {
    CaptureMode mode = CaptureMode::screen;
    if (const auto* text = param<std::string>(params, "mode")) {
        mode = captureModeFromRawValue(*text).value_or(CaptureMode::screen);
    }
    auto configuration = RecordingConfiguration::commandDefaults(outputURL, mode);
    auto integer = [&](const char* key, int64_t& setting) {
        if (const auto* value = param<int64_t>(params, key)) setting = *value;
    };
    auto boolean = [&](const char* key, bool& setting) {
        if (const auto* value = param<bool>(params, key)) setting = *value;
    };
    integer("width", configuration.videoWidth);
    integer("height", configuration.videoHeight);
    integer("frameRate", configuration.frameRate);
    // A restart keeps everything else at the defaults: screen, system audio and microphone.
    if (isRestart) return configuration;

    integer("videoBitRate", configuration.videoBitRate);
    integer("audioBitRate", configuration.audioBitRate);
    boolean("captureSystemAudio", configuration.captureSystemAudio);
    boolean("includeSystemAudio", configuration.captureSystemAudio);
    boolean("captureMicrophone", configuration.captureMicrophone);
    boolean("includeMicrophone", configuration.captureMicrophone);
    boolean("captureScreen", configuration.captureScreen);
    if (const auto* number = param<int64_t>(params, "displayID")) {
        // A number that no display id can hold is ignored, as the text form ignores one.
        if (*number >= 0 && *number <= int64_t(UINT32_MAX))
            configuration.displayID = static_cast<uint32_t>(*number);
    }
    if (const auto* text = param<std::string>(params, "displayId")) {
        if (auto id = parseUInt32Text(*text)) configuration.displayID = id;
    }
    if (const auto* text = param<std::string>(params, "windowId")) {
        if (auto id = parseUInt32Text(*text)) configuration.windowId = id;
    }
    if (const auto* region = param<AnyCodableMap>(params, "region")) {
        const auto* x = param<int64_t>(*region, "x");
        const auto* y = param<int64_t>(*region, "y");
        const auto* width = param<int64_t>(*region, "width");
        const auto* height = param<int64_t>(*region, "height");
        if (x && y && width && height) configuration.region = CaptureRegion{*x, *y, *width, *height};
    }
    if (const auto* text = param<std::string>(params, "cameraId")) configuration.cameraId = *text;
    if (const auto* text = param<std::string>(params, "microphoneId")) configuration.microphoneId = *text;
    boolean("includeCamera", configuration.includeCamera);
    boolean("showCursor", configuration.showCursor);
    return configuration;
}

AnyCodableMap IPCHandler::engineVersionInfo() {
    const std::string version = DOZIV_VERSION;
    int numbers[3] = {0, 0, 0};
    if (auto parsed = parseProtocolVersion(version)) {
        numbers[0] = parsed->major;
        numbers[1] = parsed->minor;
        numbers[2] = parsed->patch;
    }
    const std::string buildNumber = "1";
    return AnyCodableMap{
        {"version", version},
        {"major", numbers[0]},
        {"minor", numbers[1]},
        {"patch", numbers[2]},
        {"buildNumber", buildNumber},
        {"buildDate", std::string(__DATE__)},
        {"gitCommit", std::string()},
        {"fullVersion", version + " (build " + buildNumber + ")"},
        {"protocolVersion", IPCProtocolVersion::current().versionString()},
        {"minimumMacOS", "12.3"},
    };
}

IPCHandler::IPCHandler(std::shared_ptr<IPCRecordingControl> coordinator, Environment environment)
    : coordinator_(std::move(coordinator)),
      environment_(std::move(environment)),
      dispatcher_(environment_.operations ? environment_.operations : OperationManager::shared()) {
    if (!environment_.versionInfo) environment_.versionInfo = &IPCHandler::engineVersionInfo;
    if (!environment_.systemCapabilities) environment_.systemCapabilities = &SystemCapabilities::current;
    if (!environment_.trackedDevices) {
        environment_.trackedDevices = [] { return DeviceMonitor::shared().getAllTrackedDevices(); };
    }
    if (!environment_.permissionStatus) {
        environment_.permissionStatus = [this] { return devices().checkPermissions(); };
    }
    registerActions();
}

DeviceEnumerator& IPCHandler::devices() const {
    return environment_.devices ? *environment_.devices : DeviceEnumerator::shared();
}

bool IPCHandler::isRecordingControlAction(std::string_view action) {
    return action == "startRecording" || action == "stopRecording" || action == "pauseRecording" ||
           action == "resumeRecording" || action == "restartRecording";
}

bool IPCHandler::isWaitingAction(std::string_view action) {
    return action == "startRecording" || action == "stopRecording" || action == "pauseRecording" ||
           action == "resumeRecording" || action == "restartRecording" || action == "requestPermissions" ||
           action == "getDeviceStatus";
}

void IPCHandler::registerActions() {
    using C = const IPCCommand&;
    dispatcher_.registerAction("startRecording",
                               [this](C c) { return handleStartRecording(c.params, c.requestId); });
    dispatcher_.registerAction("stopRecording", [this](C c) { return handleStopRecording(c.requestId); });
    dispatcher_.registerAction("pauseRecording", [this](C c) { return handlePauseRecording(c.requestId); });
    dispatcher_.registerAction("resumeRecording", [this](C c) { return handleResumeRecording(c.requestId); });
    dispatcher_.registerAction("restartRecording",
                               [this](C c) { return handleRestartRecording(c.params, c.requestId); });
    dispatcher_.registerAction("status", [this](C c) { return handleStatus(c.requestId); });
    dispatcher_.registerAction("requestPermissions",
                               [this](C c) { return handleRequestPermissions(c.requestId); });
    dispatcher_.registerAction("getDisplays", [this](C c) { return handleGetDisplays(c.requestId); });
    dispatcher_.registerAction("getCameras", [this](C c) { return handleGetCameras(c.requestId); });
    dispatcher_.registerAction("getMicrophones", [this](C c) { return handleGetMicrophones(c.requestId); });
    dispatcher_.registerAction("getWindows", [this](C c) { return handleGetWindows(c.requestId); });
    dispatcher_.registerAction("setMicMute", [this](C c) { return handleSetMicMute(c.params, c.requestId); });
    dispatcher_.registerAction("getDeviceStatus", [this](C c) { return handleGetDeviceStatus(c.requestId); });
    dispatcher_.registerAction("getSystemCapabilities",
                               [this](C c) { return handleGetSystemCapabilities(c.requestId); });
    // "cancelOperation", "getProtocolInfo", "getErrorCodes".
    dispatcher_.registerProtocolActions();
}

std::string IPCHandler::handleCommand(std::string_view text) {
    return dispatcher_.handleCommand(text);
}

namespace {

// Start and restart share everything but the keys they read and the coordinator call.
template <typename Call>
IPCResponse startOrRestart(const char* action, const std::optional<AnyCodableMap>& params,
                           const std::optional<std::string>& requestId, bool isRestart, Call call) {
    const auto* outputPath = param<std::string>(params, "outputPath");
    if (!outputPath) {
        return ipcFailureResponse(action, requestId, "Missing required parameter: outputPath",
                                  ErrorCode::missingParameter);
    }
    // The door's rules have made sure the path is absolute and free of "..".
    const std::filesystem::path url = resolvedOutputPath(*outputPath);
    auto configuration = recordingConfigurationFromParams(url, *params, isRestart);
    auto validation = configuration.validate();
    if (!validation.valid) {
        std::string joined;
        for (const auto& message : validation.errors) joined += (joined.empty() ? "" : ", ") + message;
        return ipcFailureResponse(action, requestId, "Invalid configuration: " + joined,
                                  ErrorCode::recordingConfigurationInvalid);
    }
    try {
        call(configuration).get();
    } catch (...) {
        return ipcFailureResponse(action, requestId, describe(std::current_exception()),
                                  ErrorCode::recordingStartFailed);
    }
    return ipcSuccessResponse(action, requestId,
                              AnyCodableMap{{"outputPath", *outputPath},
                                            {"mode", std::string(rawValue(configuration.mode))},
                                            {"isRecording", true}});
}

}  // namespace

std::optional<IPCResponse> IPCHandler::missingDevice(const AnyCodableMap& params,
                                                     const std::optional<std::string>& requestId) {
    auto refuse = [&](const char* field, const std::string& what, ErrorCode code) {
        auto response = ipcFailureResponse("startRecording", requestId, what, code);
        response.data = AnyCodableMap{{"field", field}};
        return response;
    };
    // A device list that cannot be read here is left to the coordinator, which reports it itself.
    auto listed = [](auto enumerate, auto matches) {
        try {
            for (const auto& device : enumerate())
                if (matches(device)) return true;
            return false;
        } catch (const std::exception&) {
            return true;
        }
    };
    std::optional<uint32_t> displayID;
    if (const auto* number = param<int64_t>(params, "displayID")) displayID = static_cast<uint32_t>(*number);
    if (const auto* text = param<std::string>(params, "displayId")) displayID = parseUInt32Text(*text);
    if (displayID && !listed([this] { return devices().enumerateDisplays(); },
                             [&](const DisplayDevice& d) { return parseUInt32Text(d.id) == displayID; })) {
        return refuse(params.count("displayId") ? "displayId" : "displayID",
                      "No display " + std::to_string(*displayID) + " is connected (" +
                          (params.count("displayId") ? "displayId" : "displayID") + ")",
                      ErrorCode::displayNotFound);
    }
    if (const auto* text = param<std::string>(params, "windowId")) {
        if (!listed([this] { return devices().enumerateWindows(false); },
                    [&](const WindowInfo& w) { return parseUInt32Text(w.id) == parseUInt32Text(*text); })) {
            return refuse("windowId", "No window " + *text + " is open (windowId)",
                          ErrorCode::windowNotFound);
        }
    }
    if (const auto* id = param<std::string>(params, "cameraId")) {
        if (!listed([this] { return devices().enumerateCameras(); },
                    [&](const CameraDevice& c) { return c.id == *id; })) {
            return refuse("cameraId", "No camera \"" + *id + "\" is connected (cameraId)",
                          ErrorCode::cameraNotFound);
        }
    }
    if (const auto* id = param<std::string>(params, "microphoneId")) {
        if (!listed([this] { return devices().enumerateMicrophones(); },
                    [&](const MicrophoneDevice& m) { return m.id == *id; })) {
            return refuse("microphoneId", "No microphone \"" + *id + "\" is connected (microphoneId)",
                          ErrorCode::microphoneNotFound);
        }
    }
    return std::nullopt;
}

IPCResponse IPCHandler::handleStartRecording(const std::optional<AnyCodableMap>& params,
                                             const std::optional<std::string>& requestId) {
    if (params) {
        if (auto refused = missingDevice(*params, requestId)) return *refused;
    }
    return startOrRestart(
        "startRecording", params, requestId, false,
        [this](const RecordingConfiguration& c) { return coordinator_->startRecording(c); });
}

IPCResponse IPCHandler::handleRestartRecording(const std::optional<AnyCodableMap>& params,
                                               const std::optional<std::string>& requestId) {
    return startOrRestart(
        "restartRecording", params, requestId, true,
        [this](const RecordingConfiguration& c) { return coordinator_->restartRecording(c); });
}

IPCResponse IPCHandler::handleStopRecording(const std::optional<std::string>& requestId) {
    std::filesystem::path url;
    try {
        url = coordinator_->stopRecording().get();
    } catch (...) {
        return ipcFailureResponse("stopRecording", requestId, describe(std::current_exception()),
                                  ErrorCode::recordingStopFailed);
    }
    return ipcSuccessResponse("stopRecording", requestId,
                              AnyCodableMap{{"outputPath", url.string()}, {"isRecording", false}});
}

IPCResponse IPCHandler::handlePauseRecording(const std::optional<std::string>& requestId) {
    try {
        coordinator_->pauseRecording().get();
    } catch (...) {
        return ipcFailureResponse("pauseRecording", requestId, describe(std::current_exception()),
                                  ErrorCode::recordingPauseFailed);
    }
    return ipcSuccessResponse("pauseRecording", requestId,
                              AnyCodableMap{{"isPaused", true}, {"state", coordinator_->sessionStateName()}});
}

IPCResponse IPCHandler::handleResumeRecording(const std::optional<std::string>& requestId) {
    try {
        coordinator_->resumeRecording().get();
    } catch (...) {
        return ipcFailureResponse("resumeRecording", requestId, describe(std::current_exception()),
                                  ErrorCode::recordingResumeFailed);
    }
    return ipcSuccessResponse(
        "resumeRecording", requestId,
        AnyCodableMap{{"isPaused", false}, {"state", coordinator_->sessionStateName()}});
}

IPCResponse IPCHandler::handleStatus(const std::optional<std::string>& requestId) {
    const RecordingStatus status = coordinator_->status();
    const std::string state = coordinator_->sessionStateName();
    const AnyCodableMap info = environment_.versionInfo();
    return ipcSuccessResponse(
        "status", requestId,
        AnyCodableMap{
            {"isRecording", status.isRecording},
            {"duration", status.duration},
            {"outputPath", status.outputURL ? status.outputURL->string() : std::string()},
            {"videoFramesWritten", status.videoFramesWritten},
            {"audioSamplesWritten", status.audioSamplesWritten},
            {"errors", AnyCodable(status.errors)},
            {"isPaused", status.isPaused},
            {"state", state},
            {"version", stringOr(info, "version", "1.0.0")},
            {"buildNumber", stringOr(info, "buildNumber", "1")},
            {"buildDate", stringOr(info, "buildDate", "")},
            {"gitCommit", stringOr(info, "gitCommit", "")},
            {"minimumMacOS", "12.3"},
        });
}

}  // namespace doziv
