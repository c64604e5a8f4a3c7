#pragma once
#include "Utilities/Json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace doziv {

// The command protocol's one error vocabulary. Each domain owns a block of a thousand numbers.
enum class ErrorCode : int64_t {
    success = 0,
    unknownError = 1000,
    internalError = 1001,
    invalidRequest = 1002,
    invalidParameter = 1003,
    missingParameter = 1004,
    operationCancelled = 1005,
    operationTimeout = 1006,
    permissionDenied = 2000,
    screenPermissionDenied = 2001,
    microphonePermissionDenied = 2002,
    cameraPermissionDenied = 2003,
    permissionNotDetermined = 2004,
    recordingAlreadyActive = 3000,
    recordingNotActive = 3001,
    recordingStartFailed = 3002,
    recordingStopFailed = 3003,
    recordingConfigurationInvalid = 3004,
    recordingOutputFailed = 3005,
    recordingDegraded = 3006,
    recordingPauseFailed = 3007,
    recordingResumeFailed = 3008,
    deviceNotFound = 4000,
    displayNotFound = 4001,
    cameraNotFound = 4002,
    microphoneNotFound = 4003,
    windowNotFound = 4004,
    deviceDisconnected = 4005,
    deviceRecoveryFailed = 4006,
    deviceBusy = 4007,
    fileWriteError = 5000,
    diskSpaceLow = 5001,
    fileCorrupted = 5002,
    encodingFailed = 5003,
    muxingFailed = 5004,
    captureStreamFailed = 6000,
    frameDropped = 6001,
    audioCaptureFailed = 6002,
    videoCaptureFailed = 6003,
    avSyncDrift = 6004,
    ipcParseError = 7000,
    ipcEncodingError = 7001,
    ipcUnknownAction = 7002,
    ipcVersionMismatch = 7003,
};

constexpr int64_t rawValue(ErrorCode code) {
    return static_cast<int64_t>(code);
}
// The code with that number; none for any number outside the catalogue.
std::optional<ErrorCode> errorCodeFromRawValue(int64_t number);
std::string_view domain(ErrorCode code);
std::string_view message(ErrorCode code);
bool isRecoverable(ErrorCode code);
// All 44 codes in catalogue order, success first.
const std::array<ErrorCode, 44>& allErrorCodes();

// JSON: the bare number. Reading a number that is no code throws JsonError.
Json errorCodeToJson(ErrorCode code);
ErrorCode errorCodeFromJson(const Json& value);

}  // namespace doziv
