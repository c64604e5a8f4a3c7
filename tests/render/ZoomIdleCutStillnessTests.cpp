#include "Render/CancellationError.h"
#include "Render/ZoomIdleCut.h"
#include "render/MediaFixtures.h"

#include <gtest/gtest.h>

namespace doziv {
namespace {

namespace idle = ZoomIdleCut;
using idle::Raster;
using idle::Spans;

TEST(ZoomIdleCutStillness, SampleTimes) {
    const auto times = idle::motionSampleTimes({10, 13}, 0.25);
    ASSERT_EQ(times.size(), 13u);
    EXPECT_DOUBLE_EQ(times.front(), 10);
    EXPECT_DOUBLE_EQ(times[11], 12.75);
    EXPECT_DOUBLE_EQ(times.back(), 13);
    EXPECT_TRUE(idle::motionSampleTimes({4, 4}, 0.25).empty());
    EXPECT_EQ(idle::motionSampleTimes({1, 1.005}, 0.25), (std::vector<double>{1}));
    EXPECT_EQ(idle::motionSampleTimes({1, 1.3}, 0.25), (std::vector<double>{1, 1.25, 1.3}));
}

TEST(ZoomIdleCutStillness, MotionIsJudgedOnTheWholeAndPerTile) {
    const Raster grey(2304, 100);
    Raster caret = grey;
    caret[5 * 64 + 20] = caret[6 * 64 + 20] = 255;  // two pixels of one 8 × 9 tile
    EXPECT_LT(idle::meanAbsoluteDifference(grey, caret), 0.01);
    EXPECT_TRUE(idle::hasSignificantMotion(grey, caret));
    EXPECT_FALSE(idle::hasSignificantMotion(grey, grey));
    Raster faint = grey;
    for (auto& v : faint) v = 102;  // 2/255 everywhere: under the threshold as a whole and per tile
    EXPECT_FALSE(idle::hasSignificantMotion(grey, faint));
    const Raster shorter(100, 100);
    EXPECT_EQ(idle::meanAbsoluteDifference(shorter, grey), 0);
    EXPECT_TRUE(idle::hasSignificantMotion(shorter, Raster(100, 100)));
}

TEST(ZoomIdleCutStillness, RunsBreakAtMotionAndAtUnreadFrames) {
    const Raster a(2304, 10), b(2304, 200);
    std::vector<idle::MotionSample> samples;
    for (int i = 0; i <= 20; ++i) samples.push_back({i * 0.25, i < 12 ? a : b});
    EXPECT_EQ(idle::stillRuns(samples), (Spans{{0, 2.75}, {3, 5}}));
    samples[4].raster.clear();  // 1 s unread: 0 to 0.75 is too short
    EXPECT_EQ(idle::stillRuns(samples), (Spans{{1.25, 2.75}, {3, 5}}));
    EXPECT_TRUE(idle::stillRuns({}).empty());
}

class ZoomIdleCutStillnessMedia : public ::testing::Test {
protected:
    test::TemporaryFolder folder{std::filesystem::temp_directory_path(), "stillness-"};
};

TEST_F(ZoomIdleCutStillnessMedia, StillAndMovingStretches) {
    // Grey for 6 s; a small box shows from 3 to 3.5 s.
    const auto video = test::makeMedia(
        folder.path() / "screen.mp4",
        "-f lavfi -i color=c=gray:s=640x360:r=30:d=6 -vf \"drawbox=x=300:y=150:w=40:h=40:c=white:t=fill:"
        "enable='gte(t,3)*lt(t,3.5)'\" -c:v libx264 -preset ultrafast -crf 10 -pix_fmt yuv420p");
    const auto result = idle::visualStillness(video, {{0, 6}, {4, 5.4}});
    EXPECT_FALSE(result.incompleteCoverage);
    EXPECT_EQ(result.spans, (Spans{{0, 2.75}, {3.5, 6}}));
}

TEST_F(ZoomIdleCutStillnessMedia, UnreadableFilesAndCancellation) {
    const auto missing = folder.path() / "missing.mp4";
    const auto none = idle::visualStillness(missing, {});
    EXPECT_TRUE(none.spans.empty());
    EXPECT_FALSE(none.incompleteCoverage);
    const auto unread = idle::visualStillness(missing, {{0, 3}});
    EXPECT_TRUE(unread.spans.empty());
    EXPECT_TRUE(unread.incompleteCoverage);

    const auto video =
        test::makeMedia(folder.path() / "still.mp4",
                        "-f lavfi -i color=c=blue:s=320x180:r=30:d=4 -c:v libx264 -preset ultrafast");
    int polls = 0;
    auto token = [&] { return ++polls > 4; };
    EXPECT_THROW(idle::visualStillness(video, {{0, 4}}, token), CancellationError);
    polls = 0;
    EXPECT_TRUE(idle::visuallyStillSpans(video, {{0, 4}}, token).empty());
    EXPECT_EQ(idle::visuallyStillSpans(video, {{0, 4}}), (Spans{{0, 4}}));
}

}  // namespace
}  // namespace doziv
