#include "HandlerFakes.h"

#include <gtest/gtest.h>

using namespace doziv;
using namespace doziv::test;

namespace {

class Queries : public ::testing::Test, public HandlerFixture {
public:
    static DisplayDescription display(uint32_t id, double pixelWidth, double width, double refresh) {
        DisplayDescription d;
        d.displayID = id;
        d.productName = "Panel " + std::to_string(id);
        d.bounds = Rect(0, 0, width, 1080);
        d.pixelsWide = int64_t(width);
        d.pixelsHigh = 1080;
        d.currentMode = DisplayModeDescription{refresh, width, pixelWidth};
        d.isMain = id == 1;
        return d;
    }
};

TEST_F(Queries, DisplaysReportDerivedValues) {
    platform->displayList = {display(1, 3840, 1920, 120), display(2, 1920, 1920, 60)};
    Json response = send(R"({"action":"getDisplays","requestId":"d"})");
    ASSERT_EQ(response["success"], true) << response.dump();
    const Json& displays = response["data"]["displays"];
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].size(), 16u);
    EXPECT_EQ(displays[0]["id"], "1");
    EXPECT_EQ(displays[0]["dpi"], 144);
    EXPECT_EQ(displays[0]["isRetina"], true);
    EXPECT_EQ(displays[0]["isProMotion"], true);
    EXPECT_EQ(displays[1]["dpi"], 72);
    EXPECT_EQ(displays[1]["isRetina"], false);
    EXPECT_EQ(displays[1]["isProMotion"], false);
    EXPECT_FALSE(displays[0].contains("frame"));
    std::lock_guard guard(logLock);
    EXPECT_NE(std::find(log.begin(), log.end(), "[IPCHandler] Got 2 display(s)"), log.end());
}

TEST_F(Queries, EmptyAndFailedDisplayLists) {
    Json empty = send(R"({"action":"getDisplays"})");
    EXPECT_EQ(empty["data"]["displays"], Json::array());
    {
        std::lock_guard guard(logLock);
        EXPECT_NE(std::find(log.begin(), log.end(), "[IPCHandler] Got 0 display(s)"), log.end());
    }
    platform->displaysFail = true;
    Json failed = send(R"({"action":"getDisplays"})");
    EXPECT_EQ(failed["error"], "Failed to get active display list");
    EXPECT_EQ(failed["errorCode"], 4000);
    EXPECT_EQ(failed["errorDomain"], "device");
}

TEST_F(Queries, CamerasMicrophonesAndWindowsEntries) {
    CaptureDeviceDescription camera;
    camera.uniqueID = "usb-cam";
    camera.localizedName = "Cam";
    platform->cameraList = {camera};
    CaptureDeviceDescription microphone;
    microphone.uniqueID = "mic-1";
    microphone.localizedName = "Mic";
    platform->microphoneList = {microphone};
    WindowListEntry window;
    window.windowNumber = 4294967295u;
    window.ownerName = "Editor";
    window.name = "notes";
    window.bounds = std::map<std::string, double>{{"X", 10}, {"Y", 20}, {"Width", 300}, {"Height", 200}};
    window.layer = 0;
    window.isOnscreen = true;
    platform->windowList = {window};

    Json cameras = send(R"({"action":"getCameras"})")["data"]["cameras"];
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0].size(), 8u);
    EXPECT_EQ(cameras[0]["id"], "usb-cam");
    EXPECT_TRUE(cameras[0]["modelID"].is_null() || cameras[0]["modelID"].is_string());
    EXPECT_TRUE(cameras[0].contains("manufacturer"));

    Json microphones = send(R"({"action":"getMicrophones"})")["data"]["microphones"];
    ASSERT_EQ(microphones.size(), 1u);
    EXPECT_EQ(microphones[0].size(), 9u);
    EXPECT_EQ(microphones[0]["sampleRates"], (Json{44100, 48000}));

    Json windows = send(R"({"action":"getWindows"})");
    ASSERT_EQ(windows["success"], true) << windows.dump();
    ASSERT_EQ(windows["data"]["windows"].size(), 1u);
    const Json& entry = windows["data"]["windows"][0];
    EXPECT_EQ(entry.size(), 8u);
    EXPECT_EQ(entry["windowId"], "4294967295");
    EXPECT_EQ(entry["appBundleId"], "");
    EXPECT_EQ(entry["bounds"], (Json{{"x", 10}, {"y", 20}, {"width", 300}, {"height", 200}}));
}

TEST_F(Queries, SetMicMuteNeedsABoolean) {
    for (const char* text : {R"({"action":"setMicMute","params":{"muted":0}})",
                             R"({"action":"setMicMute","params":{"muted":"true"}})",
                             R"({"action":"setMicMute"})", R"({"action":"setMicMute","params":{}})"}) {
        Json response = send(text);
        EXPECT_EQ(response["error"], "Missing required parameter: muted (boolean)") << text;
        EXPECT_EQ(response["errorCode"], 1004);
    }
    EXPECT_FALSE(coordinator->muted);
    EXPECT_EQ(send(R"({"action":"setMicMute","params":{"muted":true}})")["data"]["muted"], true);
    EXPECT_EQ(coordinator->muted, true);
}

TEST_F(Queries, DeviceStatusLooksHealthUpPerKind) {
    CaptureDeviceDescription camera;
    camera.uniqueID = "1";
    camera.localizedName = "Cam";
    platform->cameraList = {camera};
    platform->displayList = {display(1, 1920, 1920, 60)};
    platform->permissions = {false, true, false};
    TrackedDevice recovering("1", "Cam", "camera");
    recovering.healthState = DeviceHealthState::recovering;
    tracked.cameras = {recovering};

    Json data = send(R"({"action":"getDeviceStatus"})")["data"];
    EXPECT_EQ(data["devices"]["cameras"][0],
              (Json{{"id", "1"}, {"name", "Cam"}, {"isConnected", true}, {"healthState", "recovering"}}));
    // The same id text among the displays stays healthy.
    EXPECT_EQ(data["devices"]["displays"][0]["healthState"], "healthy");
    EXPECT_EQ(data["devices"]["microphones"], Json::array());
    EXPECT_EQ(data["permissions"],
              (Json{{"camera", "notDetermined"}, {"microphone", "granted"}, {"screen", "notDetermined"}}));

    platform->displaysFail = true;
    EXPECT_EQ(send(R"({"action":"getDeviceStatus"})")["data"]["devices"]["displays"], Json::array());
}

TEST_F(Queries, PermissionsAndCapabilities) {
    EXPECT_EQ(send(R"({"action":"requestPermissions"})")["data"],
              (Json{{"microphone", true}, {"screen", false}}));
    Json capabilities = send(R"({"action":"getSystemCapabilities"})")["data"];
    EXPECT_EQ(capabilities, (Json{{"macOSVersion", "14.2.1"},
                                  {"supportsScreenCaptureKitAudio", true},
                                  {"supportsHDRCapture", true},
                                  {"supportsContinuityCamera", true}}));
}

TEST_F(Queries, CancelOperationTargetsARunningOperation) {
    operations->startOperation("long", "startRecording", std::nullopt);
    Json cancelled = send(R"({"action":"cancelOperation","requestId":"c1","params":{"requestId":"long"}})");
    EXPECT_EQ(cancelled["requestId"], "c1");
    EXPECT_EQ(cancelled["data"], (Json{{"targetRequestId", "long"}, {"cancelled", true}}));
    Json again = send(R"({"action":"cancelOperation","params":{"requestId":"long"}})");
    EXPECT_EQ(again["error"], "Operation not found or already completed");
    EXPECT_EQ(again["errorCode"], 1002);
    Json number = send(R"({"action":"cancelOperation","params":{"requestId":5}})");
    EXPECT_EQ(number["error"], "Missing required parameter: requestId");
}

TEST_F(Queries, ProtocolInfoAndErrorCatalogue) {
    Json info = send(R"({"action":"getProtocolInfo"})")["data"];
    EXPECT_EQ(info["protocolVersion"], "1.2.0");
    EXPECT_EQ(info["minimumSupportedVersion"], "1.0.0");
    EXPECT_EQ(info["features"].size(), 6u);
    Json codes = send(R"({"action":"getErrorCodes"})")["data"]["errorCodes"];
    ASSERT_EQ(codes.size(), 44u);
    EXPECT_EQ(
        codes[0],
        (Json{{"code", 0}, {"domain", "success"}, {"message", codes[0]["message"]}, {"recoverable", true}}));
    for (const auto& entry : codes) {
        if (entry["code"] == 4005) {
            EXPECT_EQ(entry["domain"], "device");
            EXPECT_EQ(entry["message"], "Device was disconnected");
            EXPECT_EQ(entry["recoverable"], true);
        }
    }
}

}  // namespace
