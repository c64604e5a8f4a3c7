// The door of the command protocol: hostile or nonsensical commands are refused with the code that
// fits and the field at fault, the request id is kept whenever it can be read, and the handler goes on
// answering afterwards.
#include "HandlerFakes.h"
#include "IPC/IPCCommandQueue.h"
#include "IPC/IPCCommandReader.h"
#include "IPC/IPCParameterRules.h"
#include "Utilities/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <chrono>
#include <thread>

using namespace doziv;
using namespace doziv::test;

namespace {

std::string nested(int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

std::string startWith(const std::string& extraParams) {
    return R"({"action":"startRecording","requestId":"r","params":{"outputPath":"/tmp/door.mp4")" +
           (extraParams.empty() ? "" : "," + extraParams) + "}}";
}

struct DoorCase {
    std::string command;
    int64_t code;
    const char* field;    // nullptr: a command that could not be read (no field to name)
    const char* excerpt;  // part of the error text
};

class ProtocolDoor : public ::testing::Test, public HandlerFixture {
protected:
    void SetUp() override {
        CaptureDeviceDescription camera;
        camera.uniqueID = "cam-1";
        camera.localizedName = "Camera";
        platform->cameraList = {camera};
        DisplayDescription display;
        display.displayID = 7;
        platform->displayList = {display};
    }

    void expectStillAnswering() {
        Json status = send(R"({"action":"status","requestId":"after"})");
        EXPECT_EQ(status["success"], true);
        EXPECT_EQ(status["requestId"], "after");
    }
};

TEST_F(ProtocolDoor, AParseErrorThatCutsACharacterInHalfIsStillAnsweredAsOne) {
    // The parser's message quotes the bad token and cuts its two-byte character in half; that text
    // must not make the answer unwritable (7001 without an action).
    Json response = send("{\"action\":\"status\",\"requestId\":\"r\",\xde\x96x\":1}");
    EXPECT_EQ(response["success"], false);
    EXPECT_EQ(response["errorCode"], 7000);
    EXPECT_EQ(response["action"], "unknown");
    EXPECT_NE(response["error"].get<std::string>().find("Failed to parse command: "), std::string::npos);
    expectStillAnswering();
}

TEST_F(ProtocolDoor, RefusesEachBadCommandNamingItsFieldAndKeepsAnswering) {
    const std::string deep = nested(20000);
    const DoorCase cases[] = {
        // Nesting and duplicate keys: the text itself is refused, the request id kept.
        {R"({"action":"status","requestId":"r","params":{"a":)" + deep + "}}", 7000, nullptr,
         "nested deeper than 64 levels"},
        {R"({"action":"status","requestId":"r","params":{"a":)" + nested(63) + "}}", 7000, nullptr,
         "nested deeper than 64 levels"},
        {R"({"action":"status","action":"stopRecording","requestId":"r"})", 7000, nullptr,
         "\"action\" appears twice"},
        {R"({"action":null,"requestId":"r"})", 7000, nullptr, "Failed to parse command: "},
        {R"({"action":"status","requestId":"r","timeout":"1"})", 7000, nullptr, "Failed to parse command: "},
        // Protocol version.
        {R"({"action":"status","requestId":"r","protocolVersion":"abc"})", 1003, "protocolVersion",
         "Invalid parameter: protocolVersion"},
        {R"({"action":"status","requestId":"r","protocolVersion":"2.0.0"})", 7003, "protocolVersion",
         "protocolVersion 2.0.0 is not supported"},
        // Values out of range or of the wrong kind.
        {startWith(R"("audioBitRate":0)"), 1003, "audioBitRate", "must be from 32000 to 320000"},
        {startWith(R"("audioBitRate":-1)"), 1003, "audioBitRate", "must be from 32000 to 320000"},
        {startWith(R"("videoBitRate":-5)"), 1003, "videoBitRate", "must be from 100000 to 100000000"},
        {startWith(R"("frameRate":1000000)"), 1003, "frameRate", "must be from 1 to 120"},
        {startWith(R"("width":2)"), 1003, "width", "must be from 320 to 7680"},
        {startWith(R"("height":100000)"), 1003, "height", "must be from 240 to 4320"},
        {startWith(R"("width":"1280")"), 1003, "width", "must be an integer"},
        {startWith(R"("width":1280.5)"), 1003, "width", "must be an integer"},
        {startWith(R"("captureMicrophone":"no")"), 1003, "captureMicrophone", "must be true or false"},
        {startWith(R"("mode":"bogus")"), 1003, "mode", "must be one of screen, window, region, camera"},
        {startWith(R"("mode":3)"), 1003, "mode", "must be a string"},
        {startWith(R"("displayID":-1)"), 1003, "displayID", "must be from 0 to 4294967295"},
        {startWith(R"("displayId":"x1")"), 1003, "displayId", "must be a decimal number"},
        {startWith(R"("windowId":1234,"mode":"window")"), 1003, "windowId", "must be a string"},
        {startWith(R"("region":{"x":0,"y":0,"width":640,"height":360})"), 1003, "region",
         "only used in region mode"},
        {startWith(R"("mode":"region","region":{"x":0,"y":0,"width":640})"), 1003, "region",
         "must hold the integers x, y, width and height"},
        {startWith(R"("mode":"region","region":{"x":-4,"y":0,"width":640,"height":360})"), 1003, "region",
         "x must be from 0"},
        {startWith(R"("framerate":30)"), 1003, "framerate", "Unknown parameter: framerate"},
        {R"({"action":"setMicMute","requestId":"r","params":{"muted":true,"volume":2}})", 1003, "volume",
         "Unknown parameter: volume"},
        // Devices that are not there.
        {startWith(R"("displayID":8)"), 4001, "displayID", "No display 8 is connected"},
        {startWith(R"("cameraId":"bogus")"), 4002, "cameraId", "No camera \"bogus\" is connected"},
        // Output paths, each with its true reason.
        {R"({"action":"startRecording","requestId":"r","params":{"outputPath":""}})", 1003, "outputPath",
         "outputPath is empty"},
        {R"({"action":"startRecording","requestId":"r","params":{"outputPath":"out/a.mp4"}})", 1003,
         "outputPath", "must be an absolute path"},
        {R"({"action":"startRecording","requestId":"r","params":{"outputPath":"/tmp/a/../../x.mp4"}})", 1003,
         "outputPath", "must not contain \"..\""},
        {R"({"action":"startRecording","requestId":"r","params":{"outputPath":"/tmp"}})", 1003, "outputPath",
         "names a folder, not a file"},
        {R"({"action":"startRecording","requestId":"r","params":{"outputPath":"/dev/null"}})", 1003,
         "outputPath", "names a device or special file"},
        {R"({"action":"startRecording","requestId":"r","params":{"outputPath":"/tmp/a\u0000b.mp4"}})", 1003,
         "outputPath", "contains a NUL character"},
        {R"({"action":"startRecording","requestId":"r","params":{"outputPath":"/tmp/)" +
             std::string(5000, 'n') + R"(.mp4"}})",
         1003, "outputPath", "has a name longer than 255 bytes"},
        {R"({"action":"startRecording","requestId":"r","params":{"outputPath":"/tmp/)" +
             [] {
                 std::string deep;
                 for (int i = 0; i < 2100; ++i) deep += "a/";
                 return deep;
             }() +
             R"(x.mp4"}})",
         1003, "outputPath", "is longer than 4095 bytes"},
        {R"({"action":"restartRecording","requestId":"r","params":{"outputPath":"rel.mp4"}})", 1003,
         "outputPath", "must be an absolute path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.substr(0, 160));
        Json response = send(c.command);
        EXPECT_EQ(response["success"], false);
        EXPECT_EQ(response["errorCode"], c.code);
        EXPECT_EQ(response["requestId"], "r");
        const auto error = response["error"].get<std::string>();
        EXPECT_NE(error.find(c.excerpt), std::string::npos) << error;
        if (c.field) {
            EXPECT_EQ(response["data"]["field"], c.field);
            EXPECT_NE(error.find(c.field), std::string::npos) << error;
        } else {
            EXPECT_FALSE(response.contains("data"));
        }
        expectStillAnswering();
    }
    // Nothing nonsensical reached the coordinator.
    EXPECT_TRUE(coordinator->calls.empty());
}

TEST_F(ProtocolDoor, AcceptsTheLimitsThemselves) {
    // 62 nested arrays inside params: the deepest value sits at level 63.
    Json deepest = send(R"({"action":"status","params":{"a":)" + nested(62) + "}}");
    EXPECT_EQ(deepest["success"], true) << deepest.dump().substr(0, 200);

    Json response = send(
        startWith(R"("width":320,"height":4320,"frameRate":120,"videoBitRate":100000,"audioBitRate":320000,)"
                  R"("displayID":7,"cameraId":"cam-1","includeCamera":true)"));
    ASSERT_EQ(response["success"], true) << response.dump();
    ASSERT_TRUE(coordinator->started);
    EXPECT_EQ(coordinator->started->videoWidth, 320);
    EXPECT_EQ(coordinator->started->frameRate, 120);
    EXPECT_EQ(coordinator->started->audioBitRate, 320000);
    EXPECT_EQ(coordinator->started->displayID, 7u);
    EXPECT_EQ(coordinator->started->cameraId, "cam-1");

    EXPECT_EQ(send(R"({"action":"status","protocolVersion":"1.0.0"})")["success"], true);
}

TEST_F(ProtocolDoor, AReadOnlyFolderIsNamedAsSuch) {
    auto folder = fs::privateTemporaryDirectory() / ("door-ro-" + makeUuidString());
    fs::createDirectories(folder);
    if (::mount("door", folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) {
        std::filesystem::remove(folder);
        GTEST_SKIP() << "mounting a read-only file system is not allowed here";
    }
    Json response = send(Json{{"action", "startRecording"},
                              {"requestId", "ro"},
                              {"params", {{"outputPath", (folder / "a.mp4").string()}}}});
    ::umount(folder.c_str());
    std::filesystem::remove(folder);
    EXPECT_EQ(response["errorCode"], 5000);
    EXPECT_EQ(response["data"]["field"], "outputPath");
    EXPECT_NE(response["error"].get<std::string>().find("read-only file system"), std::string::npos);
}

TEST(IPCCommandReader, ParsesOutsideJsonWithinBounds) {
    EXPECT_NO_THROW(IPCCommandReader::parseUntrusted(nested(IPCCommandReader::maximumDepth)));
    EXPECT_THROW(IPCCommandReader::parseUntrusted(nested(IPCCommandReader::maximumDepth + 1)), JsonError);
    EXPECT_THROW(IPCCommandReader::parseUntrusted(R"({"a":{"b":1,"b":2}})"), JsonError);
    // The same key in different objects is no duplicate.
    EXPECT_NO_THROW(IPCCommandReader::parseUntrusted(R"({"a":{"b":1},"c":{"b":2},"d":[{"b":1},{"b":1}]})"));
    EXPECT_THROW(IPCCommandReader::parseUntrusted("[1,"), JsonError);
    EXPECT_EQ(IPCCommandReader::actionOf(R"({"action":"stopRecording"})"), "stopRecording");
    EXPECT_EQ(IPCCommandReader::actionOf(R"({"action":"a","action":"stopRecording"})"), "");
}

TEST(AnyCodableDepth, RefusesValuesNestedTooDeepInsteadOfOverflowing) {
    Json value = Json::array();
    for (int i = 0; i < 100; ++i) value = Json::array({value});
    EXPECT_THROW(AnyCodable::fromJson(value), JsonError);
    EXPECT_THROW(anyCodableMapFromJson(Json{{"a", value}}), JsonError);
    Json shallow = Json::array();
    for (int i = 0; i < 10; ++i) shallow = Json::array({shallow});
    EXPECT_NO_THROW(AnyCodable::fromJson(shallow));
}

// A stop sent right behind a start runs once the start has settled, whatever the start's length.
TEST(IPCCommandQueue, RunsWorkInArrivalOrderOneAtATime) {
    std::mutex lock;
    std::vector<std::string> ran;
    {
        IPCCommandQueue queue;
        queue.submit([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::lock_guard guard(lock);
            ran.push_back("start");
        });
        queue.submit([&] {
            std::lock_guard guard(lock);
            ran.push_back("stop");
        });
        queue.drain();
        EXPECT_EQ(ran, (std::vector<std::string>{"start", "stop"}));
        queue.submit([&] {
            std::lock_guard guard(lock);
            ran.push_back("late");
        });
    }  // the destructor runs what was submitted
    EXPECT_EQ(ran.size(), 3u);
}

}  // namespace
