#include "IPC/IPCParameterRules.h"

#include "IPC/IPCFeature.h"
#include "IPC/IPCHandler.h"
#include "IPC/IPCProtocolVersion.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>

namespace doziv {
namespace {

using Violation = IPCParameterRules::Violation;

enum class Kind { integer, boolean, text, object };

struct Field {
    const char* name;
    Kind kind;
    int64_t minimum = INT64_MIN;
    int64_t maximum = INT64_MAX;
};

using R = IPCParameterRules;

// Every key a start or restart reads ("outputPath" is checked on its own).
const Field kRecordingFields[] = {
    {"mode", Kind::text},
    {"width", Kind::integer, R::minimumWidth, R::maximumWidth},
    {"height", Kind::integer, R::minimumHeight, R::maximumHeight},
    {"frameRate", Kind::integer, R::minimumFrameRate, R::maximumFrameRate},
    {"videoBitRate", Kind::integer, R::minimumVideoBitRate, R::maximumVideoBitRate},
    {"audioBitRate", Kind::integer, R::minimumAudioBitRate, R::maximumAudioBitRate},
    {"captureSystemAudio", Kind::boolean},
    {"includeSystemAudio", Kind::boolean},
    {"captureMicrophone", Kind::boolean},
    {"includeMicrophone", Kind::boolean},
    {"captureScreen", Kind::boolean},
    {"displayID", Kind::integer, 0, UINT32_MAX},
    {"displayId", Kind::text},
    {"windowId", Kind::text},
    {"region", Kind::object},
    {"cameraId", Kind::text},
    {"microphoneId", Kind::text},
    {"includeCamera", Kind::boolean},
    {"showCursor", Kind::boolean},
};

const char* const kCaptureModes[] = {"screen", "window", "region", "camera"};

// Sizes of a capture rectangle, in screen pixels.
constexpr int64_t kMaximumRegionOrigin = 32767;
constexpr int64_t kMaximumRegionSize = 16384;
constexpr size_t kMaximumIdLength = 1024;

Violation invalid(std::string field, const std::string& rule) {
    std::string message = "Invalid parameter: " + field + " " + rule;
    return Violation{ErrorCode::invalidParameter, std::move(field), std::move(message)};
}

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::integer:
            return "an integer";
        case Kind::boolean:
            return "true or false";
        case Kind::text:
            return "a string";
        case Kind::object:
            return "an object";
    }
    return "";
}

bool hasKind(const AnyCodable& value, Kind kind) {
    switch (kind) {
        case Kind::integer:
            return value.get<int64_t>() != nullptr;
        case Kind::boolean:
            return value.get<bool>() != nullptr;
        case Kind::text:
            return value.get<std::string>() != nullptr;
        case Kind::object:
            return value.get<AnyCodableMap>() != nullptr;
    }
    return false;
}

std::optional<Violation> checkRegion(const AnyCodableMap& region) {
    const char* const members[] = {"x", "y", "width", "height"};
    for (const char* member : members) {
        auto found = region.find(member);
        if (found == region.end() || !found->second.get<int64_t>())
            return invalid("region", "must hold the integers x, y, width and height");
    }
    for (const auto& [key, value] : region) {
        if (key != "x" && key != "y" && key != "width" && key != "height")
            return invalid("region", "has an unknown member \"" + key + "\"");
    }
    auto number = [&](const char* key) { return *region.at(key).get<int64_t>(); };
    for (const char* key : {"x", "y"}) {
        if (number(key) < 0 || number(key) > kMaximumRegionOrigin)
            return invalid("region",
                           std::string(key) + " must be from 0 to " + std::to_string(kMaximumRegionOrigin));
    }
    for (const char* key : {"width", "height"}) {
        if (number(key) < 2 || number(key) > kMaximumRegionSize)
            return invalid("region",
                           std::string(key) + " must be from 2 to " + std::to_string(kMaximumRegionSize));
    }
    return std::nullopt;
}

std::optional<Violation> checkRecordingParameters(const std::optional<AnyCodableMap>& params) {
    const std::string* outputPath = nullptr;
    if (params) {
        if (auto found = params->find("outputPath"); found != params->end())
            outputPath = found->second.get<std::string>();
    }
    if (!outputPath) {
        return Violation{ErrorCode::missingParameter, "outputPath", "Missing required parameter: outputPath"};
    }
    for (const auto& [key, value] : *params) {
        if (key == "outputPath") continue;
        const Field* field = nullptr;
        for (const auto& candidate : kRecordingFields) {
            if (key == candidate.name) field = &candidate;
        }
        if (!field) {
            return Violation{ErrorCode::invalidParameter, key, "Unknown parameter: " + key};
        }
        if (!hasKind(value, field->kind))
            return invalid(key, std::string("must be ") + kindName(field->kind));
        if (const auto* number = value.get<int64_t>()) {
            if (*number < field->minimum || *number > field->maximum) {
                return invalid(key, "must be from " + std::to_string(field->minimum) + " to " +
                                        std::to_string(field->maximum));
            }
        }
    }
    auto text = [&](const char* key) -> const std::string* {
        auto found = params->find(key);
        return found == params->end() ? nullptr : found->second.get<std::string>();
    };
    std::string mode = "screen";
    if (const auto* given = text("mode")) {
        bool known = false;
        for (const char* name : kCaptureModes) known = known || *given == name;
        if (!known) return invalid("mode", "must be one of screen, window, region, camera");
        mode = *given;
    }
    for (const char* key : {"displayId", "windowId"}) {
        if (const auto* id = text(key); id && !parseUInt32Text(*id))
            return invalid(key, "must be a decimal number from 0 to 4294967295");
    }
    for (const char* key : {"cameraId", "microphoneId"}) {
        if (const auto* id = text(key); id && (id->empty() || id->size() > kMaximumIdLength))
            return invalid(key,
                           "must be a device id of 1 to " + std::to_string(kMaximumIdLength) + " characters");
    }
    if (auto found = params->find("region"); found != params->end()) {
        if (mode != "region") return invalid("region", "is only used in region mode");
        if (auto violation = checkRegion(*found->second.get<AnyCodableMap>())) return violation;
    }
    return IPCParameterRules::checkOutputPath(*outputPath);
}

std::optional<Violation> checkMuteParameters(const std::optional<AnyCodableMap>& params) {
    if (!params) return std::nullopt;  // the handler answers the missing value
    for (const auto& [key, value] : *params) {
        if (key != "muted") return Violation{ErrorCode::invalidParameter, key, "Unknown parameter: " + key};
    }
    return std::nullopt;
}

std::optional<Violation> checkProtocolVersion(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto version = parseProtocolVersion(*text);
    if (!version) return invalid("protocolVersion", "must read as major.minor.patch, for example 1.2.0");
    const auto current = IPCProtocolVersion::current();
    if (!isCompatible(*version, current)) {
        return Violation{
            ErrorCode::ipcVersionMismatch, "protocolVersion",
            "protocolVersion " + *text + " is not supported; this engine speaks " + current.versionString()};
    }
    return std::nullopt;
}

// The nearest folder on the way up that exists: where the file system's flags can be read.
std::filesystem::path nearestExistingFolder(std::filesystem::path path) {
    while (path.has_relative_path()) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) return path;
        path = path.parent_path();
    }
    return path;
}

}  // namespace

std::optional<Violation> IPCParameterRules::checkOutputPath(std::string_view text) {
    if (text.empty()) return invalid("outputPath", "is empty");
    if (text.find('\0') != std::string_view::npos) return invalid("outputPath", "contains a NUL character");
    if (text.front() != '/') return invalid("outputPath", "must be an absolute path");
    if (text.back() == '/') return invalid("outputPath", "names a folder, not a file");
    const std::filesystem::path path{std::string(text)};
    for (const auto& component : path) {
        if (component == "..") return invalid("outputPath", "must not contain \"..\"");
        if (component.native().size() > NAME_MAX)
            return invalid("outputPath", "has a name longer than " + std::to_string(NAME_MAX) + " bytes");
    }
    if (text.size() >= PATH_MAX)
        return invalid("outputPath", "is longer than " + std::to_string(PATH_MAX - 1) + " bytes");
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return invalid("outputPath", "names a folder, not a file");
        if (!S_ISREG(info.st_mode))
            return invalid("outputPath", "names a device or special file, not a file");
    }
    struct statvfs volume {};
    if (::statvfs(nearestExistingFolder(path.parent_path()).c_str(), &volume) == 0 &&
        (volume.f_flag & ST_RDONLY)) {
        return Violation{ErrorCode::fileWriteError, "outputPath",
                         "Cannot write outputPath: its folder is on a read-only file system"};
    }
    return std::nullopt;
}

std::optional<Violation> IPCParameterRules::check(const IPCCommand& command) {
    if (auto violation = checkProtocolVersion(command.protocolVersion)) return violation;
    if (command.action == "startRecording" || command.action == "restartRecording")
        return checkRecordingParameters(command.params);
    if (command.action == "setMicMute") return checkMuteParameters(command.params);
    return std::nullopt;
}

}  // namespace doziv
