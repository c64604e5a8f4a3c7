#include "IPC/IPCSchemaValidator.h"

#include <gtest/gtest.h>

using namespace doziv;

namespace {

AnyCodableMap params(const char* json) {
    return anyCodableMapFromJson(Json::parse(json));
}

struct Case {
    const char* action;
    const char* params;  // nullptr: no map
    std::vector<std::string> errors;
};

TEST(Validation, ActionsAndParameterNames) {
    const Case cases[] = {
        {"setMicMute", R"({"muted":true})", {"Unknown action: setMicMute"}},
        {"getWindows", nullptr, {"Unknown action: getWindows"}},
        {"startRecording", nullptr, {"Missing required parameter: outputPath"}},
        {"startRecording", R"({"outputPath":null,"region":1})", {}},
        {"startRecording",
         R"({"bogus":1})",
         {"Missing required parameter: outputPath", "Unknown parameter: bogus"}},
        {"setMicrophoneMuted", R"({"muted":true,"extra":1})", {"Unknown parameter: extra"}},
        {"setMicrophoneMuted", R"({})", {"Missing required parameter: muted"}},
        {"status", R"({"anything":1,"at":"all"})", {}},
        {"heartbeat", nullptr, {}},
        {"stopRecording", R"({"graceful":true})", {}},
        {"stopRecording", R"({"force":true})", {"Unknown parameter: force"}},
        {"getCameras", R"({"includeInactive":false})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + (c.params ? c.params : "(none)"));
        std::optional<AnyCodableMap> map;
        if (c.params) map = params(c.params);
        auto result = IPCSchemaValidator::validate(c.action, map);
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(result.valid, c.errors.empty());
    }
    EXPECT_EQ(IPCSchemaValidator::supportedActions().size(), 17u);
}

TEST(Validation, StartRecordingValues) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {R"({"videoWidth":321})", {"outputPath is required"}},
        {R"({"outputPath":"/o","mode":"desktop"})",
         {"Invalid mode: desktop. Must be one of: screen, window, region, camera"}},
        {R"({"outputPath":"/o","mode":3})", {}},
        {R"({"outputPath":"/o","mode":"window"})", {"windowId is required for window mode"}},
        {R"({"outputPath":"/o","mode":"region"})", {"region is required for region mode"}},
        {R"({"outputPath":"/o","mode":"camera"})", {"cameraId is required for camera mode"}},
        {R"({"outputPath":"/o","mode":"camera","cameraId":"c"})", {}},
        {R"({"outputPath":"/o","videoWidth":321})", {"videoWidth must be even"}},
        {R"({"outputPath":"/o","videoWidth":7682})", {"videoWidth must be between 320 and 7680"}},
        {R"({"outputPath":"/o","videoWidth":7681})",
         {"videoWidth must be even", "videoWidth must be between 320 and 7680"}},
        {R"({"outputPath":"/o","videoWidth":320})", {}},
        {R"({"outputPath":"/o","videoWidth":7680})", {}},
        {R"({"outputPath":"/o","videoWidth":"abc"})", {}},
        {R"({"outputPath":"/o","videoHeight":4320})", {}},
        {R"({"outputPath":"/o","videoHeight":4322})", {"videoHeight must be between 240 and 4320"}},
        {R"({"outputPath":"/o","videoHeight":239})",
         {"videoHeight must be even", "videoHeight must be between 240 and 4320"}},
        {R"({"outputPath":"/o","frameRate":0})", {"frameRate must be between 1 and 120"}},
        {R"({"outputPath":"/o","frameRate":121})", {"frameRate must be between 1 and 120"}},
        {R"({"outputPath":"/o","frameRate":1})", {}},
        {R"({"outputPath":"/o","frameRate":120})", {}},
        {R"({"outputPath":"/o","frameRate":29.97})", {}},
        {R"({"outputPath":"/o","mode":"window","videoWidth":101,"frameRate":0})",
         {"windowId is required for window mode", "videoWidth must be even",
          "videoWidth must be between 320 and 7680", "frameRate must be between 1 and 120"}},
    };
    for (const auto& [json, errors] : cases) {
        SCOPED_TRACE(json);
        auto result = IPCSchemaValidator::validateStartRecordingParams(params(json));
        EXPECT_EQ(result.errors, errors);
        EXPECT_EQ(result.valid, errors.empty());
    }
}

}  // namespace
