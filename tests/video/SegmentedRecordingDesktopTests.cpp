// A segmented take for real: the engine's writer fails 8 s into a 20 s take (a test switch), the
// take goes on in a second segment, and the segments are joined into one playable master.
#include "MediaTestSupport.h"
#include "support/Desktop.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

using namespace doziv;
using namespace doziv::testing;
namespace fsys = std::filesystem;

TEST(SegmentedRecordingDesktop, AWriterFailureGoesOnInANewSegmentAndTheSegmentsAreJoined) {
    DOZIV_REQUIRE_DISPLAY();
    DOZIV_REQUIRE_PULSE();
    const fsys::path base = fs::privateTemporaryDirectory() / ("segmented-" + makeUuidString());
    fsys::create_directories(base / "data");
    fsys::create_directories(base / "config");
    const std::string command = fmt::format(
        "DOZIV_TEST_WRITER_FAILURE_AT=8 XDG_DATA_HOME='{0}/data' XDG_CONFIG_HOME='{0}/config' '{1}' record "
        "--segmented --drift-report --seconds 20 --root '{0}/recordings' 2>'{0}/stderr.txt'",
        base.string(), DOZIV_ENGINE_PATH);
    std::string output = runCommand(command);
    const std::string errors = runCommand("cat '" + (base / "stderr.txt").string() + "'");
    while (!output.empty() && output.back() == '\n') output.pop_back();
    const fsys::path master(output);
    ASSERT_TRUE(fsys::is_regular_file(master)) << errors;
    EXPECT_NE(errors.find("going on in a new segment"), std::string::npos) << errors;
    EXPECT_NE(errors.find("2 segment(s) joined"), std::string::npos) << errors;

    // One master of about the take's length (less the restart), no segment files left beside it.
    const Json probed = probe(master);
    ASSERT_TRUE(probed.contains("format")) << errors;
    const double duration = std::stod(probed["format"]["duration"].get<std::string>());
    EXPECT_GT(duration, 16.0) << errors;
    EXPECT_LT(duration, 20.5) << errors;
    for (const auto& entry : fsys::directory_iterator(master.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find("_segment"), std::string::npos) << entry.path();
    EXPECT_TRUE(streamOfType(probed, "audio"));
    // It plays through, and its frames' times run on without a jump at the joint.
    EXPECT_EQ(runCommand("ffprobe -v error -show_entries frame=pkt_size -of csv=p=0 '" + master.string() +
                         "' 2>&1 >/dev/null"),
              "");
    const std::string times =
        runCommand("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 '" +
                   master.string() + "' | sort -g");
    double previous = -1, largestGap = 0;
    size_t at = 0;
    while (at < times.size()) {
        const size_t end = times.find('\n', at);
        const std::string line = times.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty()) {
            const double t = std::stod(line);
            if (previous >= 0) largestGap = std::max(largestGap, t - previous);
            previous = t;
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    EXPECT_LT(largestGap, 0.5);
    // The drift report was asked for: it lies beside the take.
    bool report = false;
    for (const auto& entry : fsys::directory_iterator(master.parent_path()))
        report = report || entry.path().filename().string().rfind("drift_metrics_", 0) == 0;
    EXPECT_TRUE(report);
    fsys::remove_all(base);
}
