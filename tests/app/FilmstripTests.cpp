#include "Services/StudioAssets/ZoomPreviewAssetsService.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace doziv {
namespace {

using Service = ZoomPreviewAssetsService;

void expectTimes(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
}

TEST(FilmstripPlan, PeaksFirstThenAnchorsNoTwoTooClose) {
    const double nan = std::nan("");
    expectTimes(Service::buildFilmstripSampleTimes(0.05, 3, {0.01}), {0});
    expectTimes(Service::buildFilmstripSampleTimes(60, 0, {}), {1.2, 15, 30, 45, 59.95});
    expectTimes(Service::buildFilmstripSampleTimes(10, 4, {2.0, 2.2, 11, nan}),
                {0.2, 2.0, 2.5, 5.0, 7.5, 10.0});
    expectTimes(Service::uniformAnchorTimes(60, 2), {1.2, 30});
    EXPECT_TRUE(Service::uniformAnchorTimes(60, 0).empty());
    EXPECT_TRUE(Service::uniformAnchorTimes(0.1, 5).empty());

    // Many zooms: up to 48 of their peaks, spread evenly, none closer than the dedupe distance.
    std::vector<double> peaks;
    for (int i = 0; i < 60; ++i) peaks.push_back(1 + i * 1.9);
    const auto many = Service::buildFilmstripSampleTimes(120, 60, peaks);
    EXPECT_EQ(many.size(), 48u);
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end()));
    EXPECT_EQ(many.front(), peaks.front());
    EXPECT_EQ(many.back(), peaks.back());
    for (size_t i = 1; i < many.size(); ++i)
        EXPECT_GE(many[i] - many[i - 1], Service::filmstripDedupeSeconds);

    // Colliding peaks leave slots that are filled evenly from the head time.
    const auto crowded = Service::buildFilmstripSampleTimes(100, 30, std::vector<double>(40, 50.0));
    EXPECT_GT(crowded.size(), 1u);
    for (size_t i = 1; i < crowded.size(); ++i)
        EXPECT_GE(crowded[i] - crowded[i - 1], Service::filmstripDedupeSeconds);

    const auto placeholders = Service::placeholderFilmstrip(0.05, 0, {});
    ASSERT_EQ(placeholders.size(), 1u);
    EXPECT_EQ(placeholders[0].id, 0);
    EXPECT_TRUE(placeholders[0].image.isNull());
}

TEST(FilmstripPlan, PicturesOfAGeneratedMasterArriveInOrderUntilStopped) {
    test::TemporaryFolder folder(std::filesystem::temp_directory_path(), "doziv-filmstrip-");
    const auto video = folder.path() / "master.mp4";
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc=s=640x360:r=30:d=60 -c:v libx264 "
        "-preset ultrafast -g 60 '" +
        video.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(Service::firstVideoMediaStart(video), 0);

    std::vector<ZoomFilmstripFrame> frames;
    Service::generateFilmstripProgressive(video, 60, 0, {}, [&](ZoomFilmstripFrame f) {
        frames.push_back(std::move(f));
        return true;
    });
    ASSERT_EQ(frames.size(), 5u);
    const auto planned = Service::buildFilmstripSampleTimes(60, 0, {});
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].id, static_cast<int>(i));
        EXPECT_EQ(frames[i].time, planned[i]);
        ASSERT_FALSE(frames[i].image.isNull()) << i;
        EXPECT_LE(frames[i].image.width(), Service::filmstripMaxWidth);
        EXPECT_LE(frames[i].image.height(), Service::filmstripMaxHeight);
    }
    // testsrc draws a different picture each second: neighbouring thumbnails differ.
    EXPECT_NE(frames[0].image, frames[1].image);

    int delivered = 0;
    Service::generateFilmstripProgressive(video, 60, 0, {},
                                          [&](ZoomFilmstripFrame) { return ++delivered < 2; });
    EXPECT_EQ(delivered, 2);

    int missing = 0;
    Service::generateFilmstripProgressive(folder.path() / "gone.mp4", 60, 0, {}, [&](ZoomFilmstripFrame f) {
        missing += f.image.isNull();
        return true;
    });
    EXPECT_EQ(missing, 5);
}

}  // namespace
}  // namespace doziv
