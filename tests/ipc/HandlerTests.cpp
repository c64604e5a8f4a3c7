#include "HandlerFakes.h"

#include <gtest/gtest.h>

using namespace doziv;
using namespace doziv::test;

namespace {

class Handler : public ::testing::Test, public HandlerFixture {};

// MARK: - Entry and dispatch

struct UnreadableCase {
    const char* text;
    const char* requestId;  // nullptr: the text holds none that can be read
};

TEST_F(Handler, UnreadableCommandsAreParseErrorsKeepingAReadableRequestId) {
    const UnreadableCase cases[] = {
        {"not json", nullptr},
        {"{\"requestId\":\"r1\"}", "r1"},
        {"{\"action\":null,\"requestId\":\"r1\"}", "r1"},
        {"{\"action\":5}", nullptr},
        {"[1,2]", nullptr},
        {"{\"action\":\"status\",\"timeout\":\"1\"}", nullptr},
        {"{\"action\":\"status\",\"requestId\":5}", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Json response = send(std::string(c.text));
        EXPECT_EQ(response["action"], "unknown");
        EXPECT_EQ(response["success"], false);
        EXPECT_EQ(response["errorCode"], 7000);
        EXPECT_EQ(response["errorDomain"], "ipc");
        EXPECT_EQ(response["errorRecoverable"], false);
        EXPECT_EQ(response["protocolVersion"], "1.2.0");
        if (c.requestId) {
            EXPECT_EQ(response["requestId"], c.requestId);
        } else {
            EXPECT_FALSE(response.contains("requestId"));
        }
        EXPECT_EQ(response["error"].get<std::string>().rfind("Failed to parse command: ", 0), 0u);
    }
}

TEST_F(Handler, TextThatIsNotUtf8IsAnInvalidJsonString) {
    Json response = send(std::string("{\"action\":\"status\xff\"}"));
    EXPECT_EQ(response["error"], "Invalid JSON string");
    EXPECT_EQ(response["errorCode"], 7000);
}

TEST_F(Handler, UnknownActionsAreAnsweredAndTheirOperationCompletes) {
    Json response = send(R"({"action":"nope","requestId":"r1"})");
    EXPECT_EQ(response["error"], "Unknown action: nope");
    EXPECT_EQ(response["errorCode"], 7002);
    EXPECT_EQ(response["requestId"], "r1");
    ASSERT_TRUE(operations->getOperation("r1"));
    EXPECT_EQ(operations->getOperation("r1")->status, OperationStatus::completed);

    // Case-sensitive.
    EXPECT_EQ(send(R"({"action":"Status"})")["errorCode"], 7002);
}

TEST_F(Handler, EveryActionIsDispatched) {
    const char* actions[] = {"startRecording",     "stopRecording",
                             "pauseRecording",     "resumeRecording",
                             "restartRecording",   "status",
                             "requestPermissions", "getDisplays",
                             "getCameras",         "getMicrophones",
                             "getWindows",         "setMicMute",
                             "getDeviceStatus",    "getSystemCapabilities",
                             "cancelOperation",    "getProtocolInfo",
                             "getErrorCodes"};
    for (const char* action : actions) {
        SCOPED_TRACE(action);
        Json response = send(Json{{"action", action}, {"requestId", std::string("id-") + action}});
        EXPECT_EQ(response["action"], action);
        EXPECT_EQ(response["requestId"], std::string("id-") + action);
        if (!response["success"].get<bool>()) {
            EXPECT_NE(response["errorCode"], 7002);
        }
    }
}

TEST_F(Handler, NonPositiveTimeoutWithRequestIdIsTimedOutBeforeRunning) {
    for (double timeout : {0.0, -1.0}) {
        Json response = send(Json{{"action", "pauseRecording"}, {"requestId", "t"}, {"timeout", timeout}});
        EXPECT_EQ(response["error"], "Operation timed out");
        EXPECT_EQ(response["errorCode"], 1006);
        EXPECT_EQ(response["errorRecoverable"], false);
    }
    EXPECT_TRUE(coordinator->calls.empty());
    // Without a request id the time-out has no effect.
    EXPECT_EQ(send(Json{{"action", "pauseRecording"}, {"timeout", 0}})["success"], true);
    EXPECT_EQ(coordinator->calls, std::vector<std::string>{"pause"});
}

TEST_F(Handler, ResponseKeysAreSortedAndAbsentOnesLeftOut) {
    std::string text = handler->handleCommand(R"({"action":"nope","requestId":"r"})");
    EXPECT_EQ(text, R"({"action":"nope","error":"Unknown action: nope","errorCode":7002,"errorDomain":"ipc",)"
                    R"("errorRecoverable":false,"protocolVersion":"1.2.0","requestId":"r","success":false})");
    std::string ok = handler->handleCommand(R"({"action":"setMicMute","params":{"muted":true}})");
    EXPECT_EQ(ok,
              R"({"action":"setMicMute","data":{"muted":true},"protocolVersion":"1.2.0","success":true})");
}

TEST_F(Handler, NonFiniteDataFallsBackToTheEncodingError) {
    coordinator->currentStatus.duration = std::numeric_limits<double>::infinity();
    std::string text = handler->handleCommand(R"({"action":"status","requestId":"s"})");
    EXPECT_EQ(text.rfind(R"({"success":false,"protocolVersion":"1.2.0","error":"Encoding failed)", 0), 0u)
        << text;
    EXPECT_NE(text.find(R"("errorCode":7001})"), std::string::npos);
    EXPECT_EQ(text.find("requestId"), std::string::npos);
}

TEST_F(Handler, LogsStartReadAndCompletion) {
    send(R"({"action":"status"})");
    send("garbage");
    std::lock_guard guard(logLock);
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "[IPCHandler] Processing command #1");
    EXPECT_EQ(log[1], "[IPCHandler] Command #1 completed");
    EXPECT_EQ(log[2], "[IPCHandler] Processing command #1");  // in progress, not a serial number
    EXPECT_EQ(log[3].rfind("[IPCHandler] Command #1 failed: ", 0), 0u);
}

// MARK: - Start and restart

TEST_F(Handler, StartWithoutAUsableOutputPathIsMissingParameter) {
    for (const char* text : {R"({"action":"startRecording"})", R"({"action":"startRecording","params":{}})",
                             R"({"action":"startRecording","params":{"outputPath":5}})",
                             R"({"action":"restartRecording","params":{"mode":"screen"}})"}) {
        SCOPED_TRACE(text);
        Json response = send(std::string(text));
        EXPECT_EQ(response["error"], "Missing required parameter: outputPath");
        EXPECT_EQ(response["errorCode"], 1004);
        EXPECT_EQ(response["errorDomain"], "general");
    }
    EXPECT_TRUE(coordinator->calls.empty());
}

struct InvalidStartCase {
    const char* params;
    const char* message;
};

TEST_F(Handler, InvalidConfigurationsAreRefusedBeforeTheCoordinator) {
    const InvalidStartCase cases[] = {
        {R"({"mode":"window"})", "Window capture mode requires windowId"},
        {R"({"width":1921})", "Video width must be even"},
        {R"({"width":1921,"height":1081})", "Video width must be even, Video height must be even"},
        {R"({"mode":"region"})", "Region capture mode requires region coordinates"},
        {R"({"mode":"region","region":{"x":0,"y":0,"width":101,"height":50}})",
         "Region dimensions must be positive and even"},
        {R"({"mode":"camera"})", "Camera mode requires cameraId"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        Json params = Json::parse(c.params);
        params["outputPath"] = "/tmp/x.mp4";
        Json response = send(Json{{"action", "startRecording"}, {"params", params}});
        EXPECT_EQ(response["error"], std::string("Invalid configuration: ") + c.message);
        EXPECT_EQ(response["errorCode"], 3004);
        EXPECT_EQ(response["errorDomain"], "recording");
    }
    EXPECT_TRUE(coordinator->calls.empty());
}

TEST_F(Handler, StartAppliesEveryParameter) {
    CaptureDeviceDescription camera;
    camera.uniqueID = "cam";
    platform->cameraList = {camera};
    CaptureDeviceDescription microphone;
    microphone.uniqueID = "mic";
    platform->microphoneList = {microphone};
    DisplayDescription display;
    display.displayID = 9;
    platform->displayList = {display};
    WindowListEntry window;
    window.windowNumber = 1234;
    window.ownerName = "Editor";
    window.name = "Notes";
    window.layer = 0;
    window.isOnscreen = true;
    window.bounds = std::map<std::string, double>{{"X", 0}, {"Y", 0}, {"Width", 400}, {"Height", 300}};
    platform->windowList = {window};

    Json response = send(R"({"action":"startRecording","requestId":"s","params":{
        "outputPath":"/out/a.mp4","mode":"window","width":1280,"height":720,"frameRate":60,
        "videoBitRate":9000000,"audioBitRate":96000,"captureSystemAudio":false,"includeSystemAudio":true,
        "captureMicrophone":true,"includeMicrophone":false,"captureScreen":true,
        "displayID":7,"displayId":"+9","windowId":"1234","cameraId":"cam","microphoneId":"mic",
        "includeCamera":true,"showCursor":false}})");
    ASSERT_EQ(response["success"], true) << response.dump();
    EXPECT_EQ(response["data"],
              (Json{{"outputPath", "/out/a.mp4"}, {"mode", "window"}, {"isRecording", true}}));
    ASSERT_TRUE(coordinator->started);
    const auto& c = *coordinator->started;
    EXPECT_EQ(c.outputURL, std::filesystem::path("/out/a.mp4"));
    EXPECT_EQ(c.mode, CaptureMode::window);
    EXPECT_EQ(c.videoWidth, 1280);
    EXPECT_EQ(c.videoHeight, 720);
    EXPECT_EQ(c.frameRate, 60);
    EXPECT_EQ(c.videoBitRate, 9000000);
    EXPECT_EQ(c.audioBitRate, 96000);
    EXPECT_TRUE(c.captureSystemAudio);
    EXPECT_FALSE(c.captureMicrophone);
    EXPECT_EQ(c.displayID, 9u);
    EXPECT_EQ(c.windowId, 1234u);
    EXPECT_EQ(c.cameraId, "cam");
    EXPECT_EQ(c.microphoneId, "mic");
    EXPECT_TRUE(c.includeCamera);
    EXPECT_FALSE(c.showCursor);
    // Fixed values.
    EXPECT_EQ(c.audioSampleRate, 48000.0);
    EXPECT_EQ(c.audioChannels, 2);
    EXPECT_EQ(c.fileType, "mp4");
    EXPECT_TRUE(c.enableSegmentedRecording);
    EXPECT_TRUE(c.enableDriftCorrection);
    EXPECT_FLOAT_EQ(c.systemAudioVolume, 0.5f);
}

TEST_F(Handler, ModeOtherThanTheFourNamesIsRefused) {
    for (const char* mode : {R"("display")", R"("Screen")", "3"}) {
        Json response =
            send(std::string(R"({"action":"startRecording","params":{"outputPath":"/o.mp4","mode":)") + mode +
                 "}}");
        EXPECT_EQ(response["errorCode"], 1003) << mode;
        EXPECT_EQ(response["data"]["field"], "mode") << mode;
    }
    EXPECT_TRUE(coordinator->calls.empty());
}

TEST(HandlerParsing, UnsignedTextIds) {
    const std::pair<const char*, std::optional<uint32_t>> cases[] = {
        {"1234", 1234u},    {"+5", 5u}, {"-0", 0u},   {"4294967295", 4294967295u},
        {"4294967296", {}}, {"-1", {}}, {"", {}},     {"+", {}},
        {"12a", {}},        {" 1", {}}, {"0x10", {}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseUInt32Text(text), expected) << text;
}

TEST_F(Handler, NumericDisplayIdOutOfRangeIsRefused) {
    for (const char* id : {"-1", "4294967296"}) {
        Json response =
            send(std::string(R"({"action":"startRecording","params":{"outputPath":"/o.mp4","displayID":)") +
                 id + "}}");
        EXPECT_EQ(response["errorCode"], 1003) << id;
        EXPECT_EQ(response["data"]["field"], "displayID") << id;
    }
    EXPECT_FALSE(coordinator->started);
}

TEST_F(Handler, RestartReadsOnlySizeAndFrameRate) {
    Json response = send(R"({"action":"restartRecording","params":{"outputPath":"/o.mp4","width":1280,
        "height":720,"frameRate":24,"captureMicrophone":false,"displayId":"3","includeCamera":true}})");
    ASSERT_EQ(response["success"], true);
    EXPECT_EQ(response["action"], "restartRecording");
    const auto& c = *coordinator->started;
    EXPECT_EQ(coordinator->calls, std::vector<std::string>{"restart"});
    EXPECT_EQ(c.videoWidth, 1280);
    EXPECT_EQ(c.frameRate, 24);
    EXPECT_TRUE(c.captureMicrophone);
    EXPECT_FALSE(c.displayID);
    EXPECT_FALSE(c.includeCamera);

    // A restart takes no window id, so window mode never validates.
    Json window = send(
        R"({"action":"restartRecording","params":{"outputPath":"/o.mp4","mode":"window","windowId":"5"}})");
    EXPECT_EQ(window["error"], "Invalid configuration: Window capture mode requires windowId");
    EXPECT_EQ(window["errorCode"], 3004);
}

// MARK: - Coordinator failures and state

struct FailureCase {
    const char* action;
    std::exception_ptr FakeRecordingControl::*error;
    int64_t code;
};

TEST_F(Handler, CoordinatorFailuresPassTheirTextOn) {
    const FailureCase cases[] = {
        {"startRecording", &FakeRecordingControl::startError, 3002},
        {"restartRecording", &FakeRecordingControl::startError, 3002},
        {"stopRecording", &FakeRecordingControl::stopError, 3003},
        {"pauseRecording", &FakeRecordingControl::pauseError, 3007},
        {"resumeRecording", &FakeRecordingControl::resumeError, 3008},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        (*coordinator).*c.error = std::make_exception_ptr(RecordingError(RecordingErrorCode::cannotPause));
        Json response =
            send(Json{{"action", c.action}, {"requestId", "f"}, {"params", {{"outputPath", "/o.mp4"}}}});
        EXPECT_EQ(response["success"], false);
        EXPECT_EQ(response["error"], "Cannot pause recording in current state");
        EXPECT_EQ(response["errorCode"], c.code);
        EXPECT_EQ(response["errorDomain"], "recording");
        EXPECT_EQ(response["errorRecoverable"], false);
        EXPECT_EQ(operations->getOperation("f")->status, OperationStatus::completed);
        (*coordinator).*c.error = nullptr;
    }
}

TEST_F(Handler, StopPauseAndResumeReportTheOutcome) {
    Json stop = send(R"({"action":"stopRecording"})");
    EXPECT_EQ(stop["data"], (Json{{"outputPath", "/videos/Doziv/master.mp4"}, {"isRecording", false}}));
    Json pause = send(R"({"action":"pauseRecording"})");
    EXPECT_EQ(pause["data"], (Json{{"isPaused", true}, {"state", "paused"}}));
    Json resume = send(R"({"action":"resumeRecording"})");
    EXPECT_EQ(resume["data"], (Json{{"isPaused", false}, {"state", "recording"}}));
}

TEST_F(Handler, StatusBeforeAnyRecording) {
    Json data = send(R"({"action":"status"})")["data"];
    EXPECT_EQ(data.size(), 13u);
    EXPECT_EQ(data["outputPath"], "");
    EXPECT_EQ(data["state"], "idle");
    EXPECT_EQ(data["isRecording"], false);
    EXPECT_EQ(data["errors"], Json::array());
    EXPECT_EQ(data["minimumMacOS"], "12.3");
    EXPECT_EQ(data["version"], DOZIV_VERSION);
    EXPECT_EQ(data["buildNumber"], "1");
}

TEST_F(Handler, StatusCopiesTheCoordinatorsStatus) {
    coordinator->currentStatus.isRecording = true;
    coordinator->currentStatus.duration = 2.5;
    coordinator->currentStatus.outputURL = "/v/m.mp4";
    coordinator->currentStatus.videoFramesWritten = 75;
    coordinator->currentStatus.audioSamplesWritten = 120;
    coordinator->currentStatus.errors = {"one"};
    coordinator->state = "recording";
    Json data = send(R"({"action":"status"})")["data"];
    EXPECT_EQ(data["duration"], 2.5);
    EXPECT_EQ(data["outputPath"], "/v/m.mp4");
    EXPECT_EQ(data["videoFramesWritten"], 75);
    EXPECT_EQ(data["audioSamplesWritten"], 120);
    EXPECT_EQ(data["errors"], (Json{"one"}));
    EXPECT_EQ(data["state"], "recording");
}

TEST_F(Handler, StatusFallsBackWhereVersionInfoIsNotText) {
    IPCHandler::Environment environment;
    environment.operations = operations;
    environment.devices = DeviceEnumerator::make(platform);
    environment.versionInfo = [] { return AnyCodableMap{{"version", 2}, {"gitCommit", "abc"}}; };
    IPCHandler other(coordinator, environment);
    Json data = Json::parse(other.handleCommand(R"({"action":"status"})"))["data"];
    EXPECT_EQ(data["version"], "1.0.0");
    EXPECT_EQ(data["buildNumber"], "1");
    EXPECT_EQ(data["buildDate"], "");
    EXPECT_EQ(data["gitCommit"], "abc");
}

}  // namespace
