#include "Composition/ZoomRenderTiming.h"

#include <gtest/gtest.h>

#include <limits>

namespace doziv::test {
namespace {

constexpr float nanf = std::numeric_limits<float>::quiet_NaN();
constexpr float inff = std::numeric_limits<float>::infinity();

TEST(RenderTiming, NominalRatesKeepWholeAndNtscRatesAndClampTheRest) {
    struct Case {
        float nominal;
        double expected;
    };
    const Case cases[] = {
        {29.97f, 30000.0 / 1001.0},
        {23.976f, 24000.0 / 1001.0},
        {59.94f, 60000.0 / 1001.0},
        {25, 25},
        {30, 30},
        {60, 60},
        {15, 24},
        {23, 24},
        {120, 60},
        {0, 30},
        {1, 30},
        {nanf, 30},
        {inff, 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomRenderTiming::resolvedFrameRate(c.nominal), c.expected) << c.nominal;
    EXPECT_NEAR(ZoomRenderTiming::resolvedFrameRate(24.5f), 24.5, 1e-6);  // one unit of 1/600,000,000 s
    EXPECT_NEAR(ZoomRenderTiming::resolvedFrameRate(27.5f), 27.5, 1e-6);
}

TEST(RenderTiming, FrameDurationsAreExact) {
    struct Case {
        double fps;
        MediaTime expected;
    };
    const Case cases[] = {
        {30000.0 / 1001.0, MediaTime(1001, 30000)},
        {59.94, MediaTime(1001, 60000)},
        {60, MediaTime(1, 60)},
        {0.5, MediaTime(1, 1)},
        {-5, MediaTime(1, 30)},
        {0, MediaTime(1, 30)},
        {std::numeric_limits<double>::quiet_NaN(), MediaTime(1, 30)},
    };
    for (const auto& c : cases) {
        const MediaTime d = ZoomRenderTiming::frameDuration(c.fps);
        EXPECT_EQ(d.value, c.expected.value) << c.fps;
        EXPECT_EQ(d.timescale, c.expected.timescale) << c.fps;
    }
    EXPECT_EQ(ZoomRenderTiming::frameDuration(24.5).timescale, 600'000'000);
}

std::vector<MediaTime> votes(int sixtieths, int others, MediaTime other = MediaTime(1, 50)) {
    std::vector<MediaTime> samples(static_cast<size_t>(sixtieths), MediaTime(1, 60));
    samples.insert(samples.end(), static_cast<size_t>(others), other);
    return samples;
}

TEST(RenderTiming, SampledFrameDurationsVoteWhenTheStreamRatesDisagree) {
    const MediaTime sixtieth(1, 60);
    const double nominal = ZoomRenderTiming::resolvedFrameRate(58.7f);
    std::vector<MediaTime> longList = votes(140, 40);
    longList.insert(longList.end(), 100, sixtieth);
    struct Case {
        const char* name;
        MediaTime minimum;
        std::vector<MediaTime> samples;
        double expected;
    };
    const Case cases[] = {
        {"150 of 180 win", sixtieth, votes(150, 30), 60},
        {"140 of 180 do not", sixtieth, votes(140, 40), nominal},
        {"only 11 usable samples", sixtieth, votes(11, 0), nominal},
        {"samples outside the rate range count against", sixtieth, votes(13, 4, MediaTime(1, 120)), nominal},
        {"unusable samples do not count", sixtieth, votes(13, 4, MediaTime::invalid()), 60},
        {"a 120 fps minimum disables sampling", MediaTime(1, 120), votes(180, 0), nominal},
        {"an invalid minimum disables sampling", MediaTime::invalid(), votes(180, 0), nominal},
        {"only the first 180 samples count", sixtieth, longList, nominal},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomRenderTiming::resolvedFrameRate(58.7f, c.minimum, c.samples), c.expected) << c.name;
    }
    const std::vector<MediaTime> ntsc(180, MediaTime(1001, 60000));
    EXPECT_EQ(ZoomRenderTiming::resolvedFrameRate(50, MediaTime(1001, 60000), ntsc), 60000.0 / 1001.0);
}

TEST(RenderTiming, ExportTimeScalesAndFrameCounts) {
    EXPECT_EQ(ZoomRenderTiming::exportTimeScale(MediaTime::invalid()), 600);
    EXPECT_EQ(ZoomRenderTiming::exportTimeScale(MediaTime(1, 30)), 600);
    EXPECT_EQ(ZoomRenderTiming::exportTimeScale(MediaTime(1, 48)), 1200);
    EXPECT_EQ(ZoomRenderTiming::exportTimeScale(MediaTime(1001, 30000)), 30000);
    EXPECT_EQ(ZoomRenderTiming::exportTimeScale(MediaTime(1, 600'000'000)), 600'000'000);
    EXPECT_EQ(ZoomRenderTiming::keyframeCount(0.01, 30), 1);
    EXPECT_EQ(ZoomRenderTiming::keyframeCount(10, 29.97), 299);
}

}  // namespace
}  // namespace doziv::test
