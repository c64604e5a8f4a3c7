#include "IPC/IPCDispatcher.h"

#include "Utilities/Log.h"

#include <gtest/gtest.h>

using namespace doziv;

namespace {

class ManualScheduler : public OperationManager::Scheduler {
public:
    std::function<void()> scheduleAfter(std::chrono::nanoseconds, std::function<void()>) override {
        return [] {};
    }
    void async(std::function<void()>) override {}
};

class IPCDispatcherTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<OperationManager> operations =
        OperationManager::create(clock, std::make_shared<ManualScheduler>());
    IPCDispatcher dispatcher{operations};
    std::vector<std::string> logLines;

    void SetUp() override {
        setLogSink([this](std::string_view line) { logLines.emplace_back(line); });
        dispatcher.registerProtocolActions();
    }
    void TearDown() override { setLogSink(nullptr); }

    Json send(std::string_view text) { return Json::parse(dispatcher.handleCommand(text)); }
};

TEST_F(IPCDispatcherTest, UnreadableCommandsAnswerAParseError) {
    const std::pair<const char*, const char*> cases[] = {
        {"not json", nullptr},
        {R"({"requestId":"r1"})", "r1"},
        {R"({"action":7,"requestId":"r1"})", "r1"},
        {"\xff\xfe", nullptr},
        {R"({"action":"a","timeout":"soon"})", nullptr},
    };
    for (const auto& [text, requestId] : cases) {
        SCOPED_TRACE(text);
        Json answer = send(text);
        EXPECT_EQ(answer["action"], "unknown");
        EXPECT_EQ(answer["success"], false);
        EXPECT_EQ(answer["errorCode"], 7000);
        EXPECT_EQ(answer["errorDomain"], "ipc");
        EXPECT_EQ(answer["errorRecoverable"], false);
        // The request id is kept whenever the text held a readable one, so the client can match it.
        if (requestId) {
            EXPECT_EQ(answer["requestId"], requestId);
        } else {
            EXPECT_FALSE(answer.contains("requestId"));
        }
        EXPECT_EQ(answer["protocolVersion"], "1.2.0");
    }
    EXPECT_EQ(send("\xff")["error"], "Invalid JSON string");
    EXPECT_EQ(send("[]")["error"].get<std::string>().rfind("Failed to parse command: ", 0), 0u);
}

TEST_F(IPCDispatcherTest, UnknownActionIsAnsweredAndItsOperationCompleted) {
    Json answer = send(R"({"action":"nope","requestId":"r1"})");
    EXPECT_EQ(answer["error"], "Unknown action: nope");
    EXPECT_EQ(answer["errorCode"], 7002);
    EXPECT_EQ(answer["requestId"], "r1");
    EXPECT_EQ(operations->getOperation("r1")->status, OperationStatus::completed);
    // Case-sensitive names.
    EXPECT_EQ(send(R"({"action":"GetProtocolInfo"})")["errorCode"], 7002);
}

TEST_F(IPCDispatcherTest, ResponsesAreCompactWithSortedKeysAndEscapedSlashes) {
    dispatcher.registerAction("echo", [](const IPCCommand& command) {
        return ipcSuccessResponse(command.action, command.requestId, AnyCodableMap{{"path", "/a/b"}});
    });
    EXPECT_EQ(
        dispatcher.handleCommand(R"({"action":"echo","requestId":"r"})"),
        R"({"action":"echo","data":{"path":"\/a\/b"},"protocolVersion":"1.2.0","requestId":"r","success":true})");
    EXPECT_EQ(dispatcher.handleCommand(R"({"action":"x"})"),
              R"({"action":"x","error":"Unknown action: x","errorCode":7002,"errorDomain":"ipc",)"
              R"("errorRecoverable":false,"protocolVersion":"1.2.0","success":false})");
}

TEST_F(IPCDispatcherTest, NonFiniteDataFallsBackToTheEncodingError) {
    dispatcher.registerAction("bad", [](const IPCCommand& command) {
        return ipcSuccessResponse(command.action, command.requestId, AnyCodableMap{{"value", std::nan("")}});
    });
    std::string text = dispatcher.handleCommand(R"({"action":"bad"})");
    EXPECT_EQ(text.rfind(R"({"success":false,"protocolVersion":"1.2.0","error":"Encoding failed: )", 0), 0u);
    Json answer = Json::parse(text);
    EXPECT_EQ(answer["errorCode"], 7001);
    EXPECT_EQ(answer.size(), 4u);
    EXPECT_EQ(ipcEncodingFallback(std::nullopt),
              R"({"success":false,"protocolVersion":"1.2.0","error":"Encoding failed","errorCode":7001})");
}

TEST_F(IPCDispatcherTest, ExpiredOrCancelledOperationsDoNotRun) {
    int runs = 0;
    dispatcher.registerAction("work", [&](const IPCCommand& command) {
        ++runs;
        return ipcSuccessResponse(command.action, command.requestId, std::nullopt);
    });
    // A time-out of 0 or less has expired as soon as any time passes; the manual clock does not move,
    // so use a negative one.
    Json answer = send(R"({"action":"work","requestId":"t","timeout":-1})");
    EXPECT_EQ(answer["error"], "Operation timed out");
    EXPECT_EQ(answer["errorCode"], 1006);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(send(R"({"action":"work","timeout":-1})")["success"], true);  // no request id, no tracking
    EXPECT_EQ(runs, 1);
}

TEST_F(IPCDispatcherTest, ProtocolInfoAndErrorCatalogue) {
    Json info = send(R"({"action":"getProtocolInfo","requestId":"p"})");
    EXPECT_EQ(info["data"]["protocolVersion"], "1.2.0");
    EXPECT_EQ(info["data"]["minimumSupportedVersion"], "1.0.0");
    ASSERT_EQ(info["data"]["features"].size(), 6u);
    EXPECT_EQ(info["data"]["features"][0],
              Json::parse(R"({"name":"multiDisplay","supported":true,"version":"1.1.0"})"));
    EXPECT_EQ(info["data"]["features"][5]["name"], "hotPlugEvents");

    Json codes = send(R"({"action":"getErrorCodes"})")["data"]["errorCodes"];
    ASSERT_EQ(codes.size(), 44u);
    EXPECT_EQ(
        codes[0],
        Json::parse(
            R"({"code":0,"domain":"success","message":"Operation completed successfully","recoverable":true})"));
    EXPECT_EQ(codes[43]["code"], 7003);
    auto disconnected =
        std::find_if(codes.begin(), codes.end(), [](const Json& e) { return e["code"] == 4005; });
    ASSERT_NE(disconnected, codes.end());
    EXPECT_EQ((*disconnected)["message"], "Device was disconnected");
    EXPECT_EQ((*disconnected)["recoverable"], true);
}

TEST_F(IPCDispatcherTest, CancelOperation) {
    operations->startOperation("running", "startRecording", std::nullopt);
    Json answer = send(R"({"action":"cancelOperation","requestId":"c1","params":{"requestId":"running"}})");
    EXPECT_EQ(answer["success"], true);
    EXPECT_EQ(answer["requestId"], "c1");
    EXPECT_EQ(answer["data"], Json::parse(R"({"cancelled":true,"targetRequestId":"running"})"));

    answer = send(R"({"action":"cancelOperation","params":{"requestId":"running"}})");
    EXPECT_EQ(answer["error"], "Operation not found or already completed");
    EXPECT_EQ(answer["errorCode"], 1002);

    for (const char* text :
         {R"({"action":"cancelOperation"})", R"({"action":"cancelOperation","params":{"requestId":5}})"}) {
        answer = send(text);
        EXPECT_EQ(answer["error"], "Missing required parameter: requestId") << text;
        EXPECT_EQ(answer["errorCode"], 1004);
    }
}

TEST_F(IPCDispatcherTest, LogsEachCommandByHowManyAreInProgress) {
    send(R"({"action":"getProtocolInfo"})");
    send("garbage");
    ASSERT_EQ(logLines.size(), 4u);
    EXPECT_EQ(logLines[0], "[IPCHandler] Processing command #1");
    EXPECT_EQ(logLines[1], "[IPCHandler] Command #1 completed");
    EXPECT_EQ(logLines[2], "[IPCHandler] Processing command #1");
    EXPECT_EQ(logLines[3].rfind("[IPCHandler] Command #1 failed: ", 0), 0u);
}

TEST_F(IPCDispatcherTest, AThrowingHandlerIsAnsweredAsAnInternalError) {
    dispatcher.registerAction("boom", [](const IPCCommand&) -> IPCResponse { throw Error("went wrong"); });
    Json answer = send(R"({"action":"boom","requestId":"b"})");
    EXPECT_EQ(answer["error"], "went wrong");
    EXPECT_EQ(answer["errorCode"], 1001);
    EXPECT_EQ(operations->getOperation("b")->status, OperationStatus::completed);
}

TEST(IPCResponseBuilding, ErrorFieldsComeTogetherOrNotAtAll) {
    Json plain =
        makeIPCResponse(true, "status", std::nullopt, std::nullopt, std::nullopt, std::nullopt).toJson();
    EXPECT_EQ(plain, Json::parse(R"({"action":"status","protocolVersion":"1.2.0","success":true})"));
    Json failed = makeIPCResponse(false, "a", "r", std::nullopt, "no", ErrorCode::avSyncDrift).toJson();
    EXPECT_EQ(failed["errorCode"], 6004);
    EXPECT_EQ(failed["errorDomain"], "capture");
    EXPECT_EQ(failed["errorRecoverable"], true);
}

TEST(Utf8, ValidationTable) {
    EXPECT_TRUE(isValidUtf8("plain"));
    EXPECT_TRUE(isValidUtf8("gr\xc3\xbc\xc3\x9f \xe2\x9c\x85 \xf0\x9f\x98\x80"));
    for (const char* bad : {"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x9c"}) {
        EXPECT_FALSE(isValidUtf8(bad));
    }
}

}  // namespace
