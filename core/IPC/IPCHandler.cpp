#include "IPC/IPCHandler.h"

#include "Device/DeviceEnumerator.h"
#include "Device/DeviceMonitor.h"
#include "IPC/IPCProtocolVersion.h"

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
    std::filesystem::path url(*outputPath);
    std::error_code ec;
    if (auto absolute = std::filesystem::absolute(url, ec); !ec) url = absolute;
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

IPCResponse IPCHandler::handleStartRecording(const std::optional<AnyCodableMap>& params,
                                             const std::optional<std::string>& requestId) {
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
