#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace doziv;

namespace {

// Runs the engine host with `input` on standard input; returns its standard output lines.
std::vector<std::string> runEngine(const std::string& input) {
    auto path = fs::privateTemporaryDirectory() / ("engine-input-" + makeUuidString());
    fs::writeFileAtomically(path, input);
    std::string command = std::string("'") + DOZIV_ENGINE_PATH + "' < '" + path.string() + "' 2>/dev/null";
    std::vector<std::string> lines;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::string line;
        int c;
        while ((c = std::fgetc(pipe)) != EOF) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line.push_back(static_cast<char>(c));
            }
        }
        if (!line.empty()) lines.push_back(line);
        pclose(pipe);
    }
    std::remove(path.c_str());
    return lines;
}

TEST(EngineHost, AnswersOneResponseLinePerCommandLine) {
    auto lines = runEngine(
        "{\"action\":\"getProtocolInfo\",\"requestId\":\"a\"}\n"
        "\n"
        "{\"action\":\"nope\",\"requestId\":\"b\"}\r\n"
        "not json\n"
        "{\"action\":\"getErrorCodes\"}");  // the last line has no newline
    ASSERT_EQ(lines.size(), 4u);
    Json info = Json::parse(lines[0]);
    EXPECT_EQ(info["requestId"], "a");
    EXPECT_EQ(info["data"]["protocolVersion"], "1.2.0");
    Json unknown = Json::parse(lines[1]);
    EXPECT_EQ(unknown["errorCode"], 7002);
    EXPECT_EQ(unknown["requestId"], "b");
    EXPECT_EQ(Json::parse(lines[2])["errorCode"], 7000);
    EXPECT_EQ(Json::parse(lines[3])["data"]["errorCodes"].size(), 44u);
}

// Standard error of the host answering one command, with `arguments`; the exit status in `status`.
std::string engineErrors(const std::string& arguments, int& status) {
    std::string command = std::string("printf '{\"action\":\"getProtocolInfo\"}\\n' | '") +
                          DOZIV_ENGINE_PATH + "' " + arguments + " 2>&1 >/dev/null";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    while (size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, count);
    status = pclose(pipe);
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

TEST(EngineHost, LogLevelChoosesWhatReachesStandardError) {
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {"--log-level debug", true},
        {"--log-level info", false},
        {"--log-level error", false},
    };
    for (const auto& [arguments, perCommand] : cases) {
        SCOPED_TRACE(arguments);
        int status = -1;
        auto errors = engineErrors(arguments, status);
        EXPECT_EQ(status, 0) << errors;
        EXPECT_EQ(errors.find("[IPCHandler] Processing command #1") != std::string::npos, perCommand)
            << errors;
    }
    int status = -1;
    auto errors = engineErrors("--log-level loud", status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(errors.find("--log-level must be debug, info, warning or error"), std::string::npos) << errors;
}

TEST(EngineHost, VersionNamesTheProtocol) {
    std::string command = std::string("'") + DOZIV_ENGINE_PATH + "' --version";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
    }
    EXPECT_EQ(output.rfind("doziv-engine ", 0), 0u);
    EXPECT_NE(output.find("(protocol 1.2.0)"), std::string::npos);
}

}  // namespace
