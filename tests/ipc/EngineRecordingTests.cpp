// The engine host end to end: JSON lines in, a response per command out, and real recordings of the
// private desktop both from the command line and through the protocol.
#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "support/Desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace doziv;
using namespace doziv::test;

namespace {

std::string engine() {
    return std::string("'") + DOZIV_ENGINE_PATH + "'";
}

std::vector<Json> responseLines(const std::string& output) {
    std::vector<Json> lines;
    std::istringstream stream(output);
    std::string line;
    while (std::getline(stream, line))
        if (!line.empty()) lines.push_back(Json::parse(line));
    return lines;
}

const Json* byRequestId(const std::vector<Json>& responses, const std::string& id) {
    for (const auto& response : responses)
        if (response.value("requestId", "") == id) return &response;
    return nullptr;
}

std::filesystem::path freshRoot() {
    auto root = fs::privateTemporaryDirectory() / ("engine-" + makeUuidString());
    fs::createDirectories(root);
    return root;
}

// The recording is a finished project: manifest ready, H.264 + AAC, about the asked length.
void expectFinishedMaster(const std::filesystem::path& master, double seconds) {
    ASSERT_TRUE(std::filesystem::exists(master)) << master;
    auto manifest = runCommand("cat '" + (master.parent_path() / "recording.json").string() + "'");
    EXPECT_NE(manifest.find("\"state\":\"ready\""), std::string::npos) << manifest;
    auto streams =
        runCommand("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + master.string() + "'");
    EXPECT_NE(streams.find("h264"), std::string::npos) << streams;
    EXPECT_NE(streams.find("aac"), std::string::npos) << streams;
    double duration = std::strtod(
        runCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + master.string() + "'")
            .c_str(),
        nullptr);
    EXPECT_NEAR(duration, seconds, 0.3);
}

TEST(EngineProtocol, AnswersEachCommandWithItsFieldsAndCodes) {
    std::string input =
        R"({"action":"setMicMute","requestId":"m","params":{"muted":true}})"
        "\n"
        R"({"action":"setMicMute","requestId":"m2","params":{"muted":1}})"
        "\n"
        R"({"action":"startRecording","requestId":"s","params":{"outputPath":"/x.mp4","width":1921}})"
        "\n"
        R"({"action":"startRecording","requestId":"s2"})"
        "\n"
        R"({"action":"cancelOperation","requestId":"c","params":{"requestId":"nothing"}})"
        "\n"
        R"({"action":"pauseRecording","requestId":"p","timeout":0})"
        "\n"
        R"({"action":"getSystemCapabilities","requestId":"caps"})"
        "\n";
    int status = -1;
    auto output = runCommand("printf '%s' '" + input + "' | " + engine() + " 2>/dev/null", &status);
    EXPECT_EQ(status, 0);
    auto responses = responseLines(output);
    ASSERT_EQ(responses.size(), 7u) << output;
    for (const auto& response : responses) EXPECT_EQ(response["protocolVersion"], "1.2.0");

    struct Expectation {
        const char* id;
        bool success;
        int64_t code;
        const char* error;
    };
    const Expectation expected[] = {
        {"m", true, 0, nullptr},
        {"m2", false, 1004, "Missing required parameter: muted (boolean)"},
        {"s", false, 3004, "Invalid configuration: Video width must be even"},
        {"s2", false, 1004, "Missing required parameter: outputPath"},
        {"c", false, 1002, "Operation not found or already completed"},
        {"p", false, 1006, "Operation timed out"},
        {"caps", true, 0, nullptr},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        const Json* response = byRequestId(responses, e.id);
        ASSERT_TRUE(response);
        EXPECT_EQ((*response)["success"], e.success);
        if (e.success) {
            EXPECT_TRUE(response->contains("data"));
            EXPECT_FALSE(response->contains("errorCode"));
        } else {
            EXPECT_EQ((*response)["errorCode"], e.code);
            EXPECT_EQ((*response)["error"], e.error);
            EXPECT_TRUE(response->contains("errorDomain"));
            EXPECT_TRUE(response->contains("errorRecoverable"));
        }
    }
    EXPECT_EQ((*byRequestId(responses, "m"))["data"], (Json{{"muted", true}}));
}

TEST(EngineRecordCommand, RefusesBadArguments) {
    int status = 0;
    auto output = runCommand(engine() + " record 2>&1", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("record needs --seconds"), std::string::npos) << output;
    for (const char* args :
         {"--seconds 0", "--seconds abc", "--seconds 1 --region 1,2,3", "--seconds 1 --bogus"}) {
        runCommand(engine() + " record " + args + " >/dev/null 2>&1", &status);
        EXPECT_NE(status, 0) << args;
    }
}

TEST(EngineRecordCommand, RecordsTheDisplayIntoAProject) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    auto root = freshRoot();
    int status = -1;
    auto output =
        runCommand(engine() + " record --seconds 5 --root '" + root.string() + "' 2>/dev/null", &status);
    ASSERT_EQ(status, 0) << output;
    while (!output.empty() && output.back() == '\n') output.pop_back();
    std::filesystem::path master(output);
    EXPECT_EQ(master.parent_path().parent_path(), root);
    expectFinishedMaster(master, 5.0);
    std::filesystem::remove_all(root);
}

TEST(EngineProtocol, RecordsThroughJsonLines) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    auto root = freshRoot();
    auto project = RecordingProjectStorage::reserve(root, "Recording", std::chrono::system_clock::now());
    const std::string start = Json{{"action", "startRecording"},
                                   {"requestId", "start"},
                                   {"params", {{"outputPath", project.masterURL().string()}}}}
                                  .dump();
    // The shell starts, waits for the answer, records for 5 s, then stops; the test only reads what
    // came out.
    auto script = fs::privateTemporaryDirectory() / ("engine-session-" + makeUuidString() + ".sh");
    fs::writeFileAtomically(
        script, "coproc ENGINE { " + engine() + " 2>/dev/null; }\n" + "echo '" + start +
                    "' >&${ENGINE[1]}\n" + "read -r answer <&${ENGINE[0]}; echo \"$answer\"\n" + "sleep 5\n" +
                    "echo '{\"action\":\"status\",\"requestId\":\"status\"}' >&${ENGINE[1]}\n" +
                    "echo '{\"action\":\"stopRecording\",\"requestId\":\"stop\"}' >&${ENGINE[1]}\n" +
                    "exec {ENGINE[1]}>&-\n" + "cat <&${ENGINE[0]}\nwait\n");
    int status = -1;
    auto output = runCommand("bash '" + script.string() + "'", &status);
    std::filesystem::remove(script);
    EXPECT_EQ(status, 0);
    auto responses = responseLines(output);
    const Json* started = byRequestId(responses, "start");
    const Json* live = byRequestId(responses, "status");
    const Json* stopped = byRequestId(responses, "stop");
    ASSERT_TRUE(started && live && stopped) << output;
    EXPECT_EQ((*started)["success"], true) << started->dump();
    EXPECT_EQ((*live)["data"]["state"], "recording");
    ASSERT_EQ((*stopped)["success"], true) << stopped->dump();
    EXPECT_EQ((*stopped)["data"]["outputPath"], project.masterURL().string());
    expectFinishedMaster(project.masterURL(), 5.0);
    std::filesystem::remove_all(root);
}

}  // namespace
