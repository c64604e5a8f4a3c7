#include "MediaTestSupport.h"
#include "WriterKillTrial.h"

#include <gtest/gtest.h>

using namespace doziv;
using namespace doziv::testing;

namespace {

// Runs in real time, so the suite is named to run alone, like the capture measurements. The picture is
// 720p: what the writer holds back does not depend on the size, and a smaller picture keeps a busy
// machine from slowing the encoder into the measurement (bench-writer_kill measures 1080p).
killtrial::Settings smallPicture() {
    killtrial::Settings settings;
    settings.width = 1280;
    settings.height = 720;
    return settings;
}

TEST(AssetWriterKillDesktop, AKilledRecordingKeepsAllButAboutItsLastSecond) {
    for (double killAfter : {1.2, 2.3, 3.7, 5.4}) {
        const auto path = temporaryMediaPath("killed");
        const auto result = killtrial::run(path, killAfter, smallPicture());
        ASSERT_TRUE(result.problem.empty()) << result.problem;
        SCOPED_TRACE(fmt::format("killed after {:.2f} s: video {:.2f} of {:.2f} s, audio {:.2f} of {:.2f} s",
                                 result.killedAfter, result.videoInFile, result.videoAccepted,
                                 result.audioInFile, result.audioAccepted));
        EXPECT_TRUE(result.playable);
        EXPECT_GT(result.videoAccepted, 0.5);
        EXPECT_LE(result.videoMissing(), 1.2);
        EXPECT_LE(result.audioMissing(), 1.2);
        std::filesystem::remove(path);
    }
}

// A track whose source stops must not hold the other track's media back from the file.
TEST(AssetWriterKillDesktop, ASilentAudioTrackDoesNotHoldTheVideoBack) {
    killtrial::Settings settings = smallPicture();
    settings.audioFlows = false;
    const auto path = temporaryMediaPath("killed-silent");
    const auto result = killtrial::run(path, 3.5, settings);
    ASSERT_TRUE(result.problem.empty()) << result.problem;
    EXPECT_TRUE(result.playable);
    EXPECT_EQ(result.audioAccepted, 0);
    EXPECT_LE(result.videoMissing(), 1.2) << "video " << result.videoInFile << " of " << result.videoAccepted;
    std::filesystem::remove(path);
}

}  // namespace
