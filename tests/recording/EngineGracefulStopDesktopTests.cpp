// A take with microphone and system audio ended by SIGTERM: the graceful stop writes the audio the
// mixer and the sources still hold, so the master's audio ends with its video.
#include "support/Desktop.h"

#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace doziv::test {
namespace {

// Where each stream of `master` ends (start plus duration), by codec type.
std::map<std::string, double> streamEnds(const std::filesystem::path& master) {
    std::map<std::string, double> ends;
    std::istringstream lines(
        runCommand("ffprobe -v error -show_entries stream=codec_type,start_time,duration "
                   "-of csv=p=0 '" +
                   master.string() + "'"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string type, start, duration;
        std::getline(fields, type, ',');
        std::getline(fields, start, ',');
        std::getline(fields, duration, ',');
        ends[type] = std::strtod(start.c_str(), nullptr) + std::strtod(duration.c_str(), nullptr);
    }
    return ends;
}

TEST(EngineGracefulStopDesktop, SigtermKeepsTheAudioToTheEndOfTheVideo) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    for (int seconds : {1, 3, 6}) {
        SCOPED_TRACE(testing::Message() << "SIGTERM after " << seconds << " s");
        const auto base = fs::privateTemporaryDirectory() / ("graceful-" + makeUuidString());
        for (const auto* folder : {"recordings", "data", "config"}) fs::createDirectories(base / folder);
        // The take is under way once its active-recording marker is written; the signal comes that many
        // seconds later, and the engine prints the master's path when it has finished it.
        const std::string script =
            "cd '" + base.string() +
            "' || exit 1; XDG_DATA_HOME=\"$PWD/data\" XDG_CONFIG_HOME=\"$PWD/config\" '" DOZIV_ENGINE_PATH
            "' record --seconds 30 --root \"$PWD/recordings\" --region 0,0,640,360 </dev/null >out.txt "
            "2>err.txt & "
            "pid=$!; for i in $(seq 600); do [ -e data/DozivRuvozodu/active-recording.json ] && break; "
            "sleep 0.1; done; sleep " +
            std::to_string(seconds) + "; kill -TERM $pid; wait $pid; echo $?";
        const std::string status = runCommand(script);
        const std::string errors = runCommand("cat '" + (base / "err.txt").string() + "'");
        EXPECT_EQ(std::strtol(status.c_str(), nullptr, 10), 0) << errors;
        std::string master = runCommand("cat '" + (base / "out.txt").string() + "'");
        while (!master.empty() && master.back() == '\n') master.pop_back();
        ASSERT_TRUE(std::filesystem::exists(master)) << master << "\n" << errors;

        const auto ends = streamEnds(master);
        ASSERT_TRUE(ends.count("video")) << errors;
        ASSERT_TRUE(ends.count("audio")) << "no audio track\n" << errors;
        RecordProperty("videoEnd" + std::to_string(seconds), std::to_string(ends.at("video")));
        RecordProperty("audioEnd" + std::to_string(seconds), std::to_string(ends.at("audio")));
        EXPECT_NEAR(ends.at("video"), seconds, 0.75);
        EXPECT_NEAR(ends.at("audio"), ends.at("video"), 0.1) << errors;
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }
}

}  // namespace
}  // namespace doziv::test
