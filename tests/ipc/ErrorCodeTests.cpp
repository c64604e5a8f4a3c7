#include "IPC/ErrorCode.h"

#include <gtest/gtest.h>

#include <set>

using namespace doziv;

namespace {

TEST(ErrorCode, CatalogueTable) {
    struct Row {
        ErrorCode code;
        int64_t number;
        const char* domain;
        bool recoverable;
        const char* message;
    };
    using E = ErrorCode;
    const std::vector<Row> rows = {
        {E::success, 0, "success", true, "Operation completed successfully"},
        {E::unknownError, 1000, "general", false, "An unknown error occurred"},
        {E::internalError, 1001, "general", false, "An internal error occurred"},
        {E::invalidRequest, 1002, "general", false, "The request is invalid"},
        {E::invalidParameter, 1003, "general", false, "One or more parameters are invalid"},
        {E::missingParameter, 1004, "general", false, "Required parameter is missing"},
        {E::operationCancelled, 1005, "general", true, "The operation was cancelled"},
        {E::operationTimeout, 1006, "general", false, "The operation timed out"},
        {E::permissionDenied, 2000, "permission", false, "Permission denied"},
        {E::screenPermissionDenied, 2001, "permission", false, "Screen recording permission denied"},
        {E::microphonePermissionDenied, 2002, "permission", false, "Microphone permission denied"},
        {E::cameraPermissionDenied, 2003, "permission", false, "Camera permission denied"},
        {E::permissionNotDetermined, 2004, "permission", false, "Permission not yet requested"},
        {E::recordingAlreadyActive, 3000, "recording", false, "Recording is already active"},
        {E::recordingNotActive, 3001, "recording", false, "No active recording"},
        {E::recordingStartFailed, 3002, "recording", false, "Failed to start recording"},
        {E::recordingStopFailed, 3003, "recording", false, "Failed to stop recording"},
        {E::recordingConfigurationInvalid, 3004, "recording", false, "Recording configuration is invalid"},
        {E::recordingOutputFailed, 3005, "recording", false, "Failed to write recording output"},
        {E::recordingDegraded, 3006, "recording", true, "Recording quality is degraded"},
        {E::recordingPauseFailed, 3007, "recording", false, "Failed to pause recording"},
        {E::recordingResumeFailed, 3008, "recording", false, "Failed to resume recording"},
        {E::deviceNotFound, 4000, "device", false, "Device not found"},
        {E::displayNotFound, 4001, "device", false, "Display not found"},
        {E::cameraNotFound, 4002, "device", false, "Camera not found"},
        {E::microphoneNotFound, 4003, "device", false, "Microphone not found"},
        {E::windowNotFound, 4004, "device", false, "Window not found"},
        {E::deviceDisconnected, 4005, "device", true, "Device was disconnected"},
        {E::deviceRecoveryFailed, 4006, "device", false, "Device recovery failed"},
        {E::deviceBusy, 4007, "device", false, "Device is busy"},
        {E::fileWriteError, 5000, "file", false, "Failed to write file"},
        {E::diskSpaceLow, 5001, "file", true, "Disk space is low"},
        {E::fileCorrupted, 5002, "file", false, "Output file may be corrupted"},
        {E::encodingFailed, 5003, "file", false, "Media encoding failed"},
        {E::muxingFailed, 5004, "file", false, "Media muxing failed"},
        {E::captureStreamFailed, 6000, "capture", false, "Capture stream failed"},
        {E::frameDropped, 6001, "capture", true, "Video frame was dropped"},
        {E::audioCaptureFailed, 6002, "capture", false, "Audio capture failed"},
        {E::videoCaptureFailed, 6003, "capture", false, "Video capture failed"},
        {E::avSyncDrift, 6004, "capture", true, "Audio/video sync drift detected"},
        {E::ipcParseError, 7000, "ipc", false, "Failed to parse IPC message"},
        {E::ipcEncodingError, 7001, "ipc", false, "Failed to encode IPC response"},
        {E::ipcUnknownAction, 7002, "ipc", false, "Unknown IPC action"},
        {E::ipcVersionMismatch, 7003, "ipc", false, "IPC protocol version mismatch"},
    };
    ASSERT_EQ(allErrorCodes().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.number);
        EXPECT_EQ(allErrorCodes()[i], row.code);  // catalogue order
        EXPECT_EQ(rawValue(row.code), row.number);
        EXPECT_EQ(errorCodeFromRawValue(row.number), row.code);
        EXPECT_EQ(domain(row.code), row.domain);
        EXPECT_EQ(isRecoverable(row.code), row.recoverable);
        EXPECT_EQ(message(row.code), row.message);
    }
}

TEST(ErrorCode, NumbersOutsideTheCatalogueAreNoCode) {
    for (int64_t number : {8, 1007, -1, 2005, 7004, 100000}) {
        EXPECT_EQ(errorCodeFromRawValue(number), std::nullopt) << number;
    }
}

TEST(ErrorCode, JsonIsTheBareNumber) {
    EXPECT_EQ(errorCodeToJson(ErrorCode::deviceBusy), Json(4007));
    EXPECT_EQ(errorCodeFromJson(Json(4007)), ErrorCode::deviceBusy);
    EXPECT_THROW(errorCodeFromJson(Json(1007)), JsonError);
    EXPECT_THROW(errorCodeFromJson(Json("4007")), JsonError);
    EXPECT_THROW(errorCodeFromJson(Json(4007.5)), JsonError);
}

}  // namespace
