#include "IPC/IPCSchemaValidator.h"

namespace doziv {
namespace {

const char* const kCaptureModes[] = {"screen", "window", "region", "camera"};

IPCSchemaValidator::ValidationResult finish(std::vector<std::string> errors) {
    return {errors.empty(), std::move(errors)};
}

}  // namespace

const std::set<std::string>& IPCSchemaValidator::supportedActions() {
    static const std::set<std::string> actions = {
        "status",          "startRecording",  "stopRecording",      "cancelRecording",
        "pauseRecording",  "resumeRecording", "getDevices",         "getDisplays",
        "getCameras",      "getMicrophones",  "setMicrophoneMuted", "getRecordingStatus",
        "getDriftMetrics", "getSegments",     "requestPermissions", "heartbeat",
        "shutdown",
    };
    return actions;
}

const std::map<std::string, std::set<std::string>>& IPCSchemaValidator::requiredParams() {
    static const std::map<std::string, std::set<std::string>> params = {
        {"startRecording", {"outputPath"}},
        {"setMicrophoneMuted", {"muted"}},
    };
    return params;
}

const std::map<std::string, std::set<std::string>>& IPCSchemaValidator::optionalParams() {
    static const std::map<std::string, std::set<std::string>> params = {
        {"startRecording",
         {"mode", "displayId", "windowId", "cameraId", "microphoneId", "videoWidth", "videoHeight",
          "frameRate", "captureSystemAudio", "captureMicrophone", "includeCamera", "showCursor",
          "multiDisplayIds", "enableMultiDisplay", "enableSegmentedRecording", "enableDriftCorrection",
          "region"}},
        {"stopRecording", {"graceful"}},
        {"getDisplays", {"includeInactive"}},
        {"getCameras", {"includeInactive"}},
        {"getMicrophones", {"includeInactive"}},
    };
    return params;
}

IPCSchemaValidator::ValidationResult IPCSchemaValidator::validate(
    const std::string& action, const std::optional<AnyCodableMap>& params) {
    if (!supportedActions().count(action)) return finish({"Unknown action: " + action});
    std::vector<std::string> errors;
    std::set<std::string> allowed;
    if (auto required = requiredParams().find(action); required != requiredParams().end()) {
        for (const auto& name : required->second) {
            if (!params || !params->count(name)) errors.push_back("Missing required parameter: " + name);
            allowed.insert(name);
        }
    }
    if (auto optional = optionalParams().find(action); optional != optionalParams().end()) {
        allowed.insert(optional->second.begin(), optional->second.end());
    }
    // An action that declares no parameters accepts any.
    if (params && !allowed.empty()) {
        for (const auto& [key, value] : *params)
            if (!allowed.count(key)) errors.push_back("Unknown parameter: " + key);
    }
    return finish(std::move(errors));
}

IPCSchemaValidator::ValidationResult IPCSchemaValidator::validateStartRecordingParams(
    const AnyCodableMap& params) {
    if (!params.count("outputPath")) return finish({"outputPath is required"});
    std::vector<std::string> errors;
    auto integer = [&](const char* key) -> const int64_t* {
        auto found = params.find(key);
        return found == params.end() ? nullptr : found->second.get<int64_t>();
    };
    if (auto found = params.find("mode"); found != params.end()) {
        if (const auto* mode = found->second.get<std::string>()) {
            bool known = false;
            for (const char* name : kCaptureModes) known = known || *mode == name;
            if (!known) {
                errors.push_back("Invalid mode: " + *mode +
                                 ". Must be one of: screen, window, region, camera");
            }
            if (*mode == "window" && !params.count("windowId"))
                errors.emplace_back("windowId is required for window mode");
            if (*mode == "region" && !params.count("region"))
                errors.emplace_back("region is required for region mode");
            if (*mode == "camera" && !params.count("cameraId"))
                errors.emplace_back("cameraId is required for camera mode");
        }
    }
    if (const auto* width = integer("videoWidth")) {
        if (*width % 2 != 0) errors.emplace_back("videoWidth must be even");
        if (*width < 320 || *width > 7680) errors.emplace_back("videoWidth must be between 320 and 7680");
    }
    if (const auto* height = integer("videoHeight")) {
        if (*height % 2 != 0) errors.emplace_back("videoHeight must be even");
        if (*height < 240 || *height > 4320) errors.emplace_back("videoHeight must be between 240 and 4320");
    }
    if (const auto* frameRate = integer("frameRate")) {
        if (*frameRate < 1 || *frameRate > 120) errors.emplace_back("frameRate must be between 1 and 120");
    }
    return finish(std::move(errors));
}

}  // namespace doziv
