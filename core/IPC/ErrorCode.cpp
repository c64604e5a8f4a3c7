#include "IPC/ErrorCode.h"

#include <fmt/format.h>

namespace doziv {

namespace {

struct Entry {
    ErrorCode code;
    std::string_view domain;
    bool recoverable;
    std::string_view message;
};

using E = ErrorCode;
constexpr std::array<Entry, 44> kCatalogue{{
    {E::success, "success", true, "Operation completed successfully"},
    {E::unknownError, "general", false, "An unknown error occurred"},
    {E::internalError, "general", false, "An internal error occurred"},
    {E::invalidRequest, "general", false, "The request is invalid"},
    {E::invalidParameter, "general", false, "One or more parameters are invalid"},
    {E::missingParameter, "general", false, "Required parameter is missing"},
    {E::operationCancelled, "general", true, "The operation was cancelled"},
    {E::operationTimeout, "general", false, "The operation timed out"},
    {E::permissionDenied, "permission", false, "Permission denied"},
    {E::screenPermissionDenied, "permission", false, "Screen recording permission denied"},
    {E::microphonePermissionDenied, "permission", false, "Microphone permission denied"},
    {E::cameraPermissionDenied, "permission", false, "Camera permission denied"},
    {E::permissionNotDetermined, "permission", false, "Permission not yet requested"},
    {E::recordingAlreadyActive, "recording", false, "Recording is already active"},
    {E::recordingNotActive, "recording", false, "No active recording"},
    {E::recordingStartFailed, "recording", false, "Failed to start recording"},
    {E::recordingStopFailed, "recording", false, "Failed to stop recording"},
    {E::recordingConfigurationInvalid, "recording", false, "Recording configuration is invalid"},
    {E::recordingOutputFailed, "recording", false, "Failed to write recording output"},
    {E::recordingDegraded, "recording", true, "Recording quality is degraded"},
    {E::recordingPauseFailed, "recording", false, "Failed to pause recording"},
    {E::recordingResumeFailed, "recording", false, "Failed to resume recording"},
    {E::deviceNotFound, "device", false, "Device not found"},
    {E::displayNotFound, "device", false, "Display not found"},
    {E::cameraNotFound, "device", false, "Camera not found"},
    {E::microphoneNotFound, "device", false, "Microphone not found"},
    {E::windowNotFound, "device", false, "Window not found"},
    {E::deviceDisconnected, "device", true, "Device was disconnected"},
    {E::deviceRecoveryFailed, "device", false, "Device recovery failed"},
    {E::deviceBusy, "device", false, "Device is busy"},
    {E::fileWriteError, "file", false, "Failed to write file"},
    {E::diskSpaceLow, "file", true, "Disk space is low"},
    {E::fileCorrupted, "file", false, "Output file may be corrupted"},
    {E::encodingFailed, "file", false, "Media encoding failed"},
    {E::muxingFailed, "file", false, "Media muxing failed"},
    {E::captureStreamFailed, "capture", false, "Capture stream failed"},
    {E::frameDropped, "capture", true, "Video frame was dropped"},
    {E::audioCaptureFailed, "capture", false, "Audio capture failed"},
    {E::videoCaptureFailed, "capture", false, "Video capture failed"},
    {E::avSyncDrift, "capture", true, "Audio/video sync drift detected"},
    {E::ipcParseError, "ipc", false, "Failed to parse IPC message"},
    {E::ipcEncodingError, "ipc", false, "Failed to encode IPC response"},
    {E::ipcUnknownAction, "ipc", false, "Unknown IPC action"},
    {E::ipcVersionMismatch, "ipc", false, "IPC protocol version mismatch"},
}};

const Entry& entry(ErrorCode code) {
    for (const auto& candidate : kCatalogue) {
        if (candidate.code == code) return candidate;
    }
    return kCatalogue[1];  // unreachable for a declared case
}

}  // namespace

std::optional<ErrorCode> errorCodeFromRawValue(int64_t number) {
    for (const auto& candidate : kCatalogue) {
        if (rawValue(candidate.code) == number) return candidate.code;
    }
    return std::nullopt;
}

std::string_view domain(ErrorCode code) {
    return entry(code).domain;
}
std::string_view message(ErrorCode code) {
    return entry(code).message;
}
bool isRecoverable(ErrorCode code) {
    return entry(code).recoverable;
}

const std::array<ErrorCode, 44>& allErrorCodes() {
    static const std::array<ErrorCode, 44> codes = [] {
        std::array<ErrorCode, 44> result{};
        for (size_t i = 0; i < kCatalogue.size(); ++i) result[i] = kCatalogue[i].code;
        return result;
    }();
    return codes;
}

Json errorCodeToJson(ErrorCode code) {
    return rawValue(code);
}

ErrorCode errorCodeFromJson(const Json& value) {
    if (!value.is_number_integer()) throw JsonError("errorCode: expected an integer");
    int64_t number = 0;
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            throw JsonError("errorCode: out of range");
        number = static_cast<int64_t>(value.get<uint64_t>());
    } else {
        number = value.get<int64_t>();
    }
    if (auto code = errorCodeFromRawValue(number)) return *code;
    throw JsonError(fmt::format("errorCode: {} is not a known error code", number));
}

}  // namespace doziv
