#include "Render/CancellationError.h"
#include "Render/ZoomIdleCut.h"
#include "render/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace doziv {
namespace {

namespace idle = ZoomIdleCut;
using idle::AnalysisWindow;
using idle::Spans;

constexpr double oneFrame = 1.0 / 30;

std::vector<float> withPercentiles(float p10, float p95) {
    // 21 values: index 2 is the 10th percentile, index 19 the 95th.
    std::vector<float> values(21, p10);
    for (size_t i = 3; i < 19; ++i) values[i] = (p10 + p95) / 2;
    values[19] = values[20] = p95;
    values[0] = values[1] = 0;
    return values;
}

TEST(ZoomIdleCutSilence, ThresholdAdaptsToTheRecording) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<float> rms;
        float expected;
    };
    const Case cases[] = {
        {withPercentiles(0.002f, 0.2f), 0.01f},   {withPercentiles(0.01f, 0.3f), 0.03f},
        {withPercentiles(0.002f, 0.02f), 0.007f}, {{}, 0.01f},
        {{-1.0f, inf, std::nanf("")}, 0.0f},      {std::vector<float>(10, 0.0f), 1e-7f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(idle::adaptiveSilenceThreshold(c.rms), c.expected, 1e-7) << c.rms.size();
}

std::vector<AnalysisWindow> windows(const std::vector<float>& rms) {
    std::vector<AnalysisWindow> result;
    for (size_t i = 0; i < rms.size(); ++i) result.push_back({{i * 0.25, (i + 1) * 0.25}, rms[i]});
    return result;
}

TEST(ZoomIdleCutSilence, SteadyNoiseIsLoudAndALoudWindowSplitsSilence) {
    EXPECT_TRUE(idle::silentSpans(windows(std::vector<float>(5, 0.003f)), 0.01f, 10).empty());
    EXPECT_TRUE(idle::silentSpans(windows({-1, -1}), 0.01f, 10).empty());

    std::vector<float> rms(40, 0.0f);  // 10 s of zero samples
    EXPECT_EQ(idle::silentSpans(windows(rms), 1e-7f, 10), (Spans{{0, 10}}));
    rms[20] = 0.2f;  // one loud window at 5 s
    EXPECT_EQ(idle::silentSpans(windows(rms), 0.01f, 10), (Spans{{0, 5}, {5.25, 10}}));
    rms[4] = 0.2f;  // at 1 s: 0 to 1 is too short to keep
    EXPECT_EQ(idle::silentSpans(windows(rms), 0.01f, 10), (Spans{{1.25, 5}, {5.25, 10}}));
}

TEST(ZoomIdleCutSilence, BridgingJoinsOneShortInterruption) {
    EXPECT_EQ(idle::bridgingBlips({{1, 2}, {0, 0.75}}, 0.35), (Spans{{0, 2}}));
    EXPECT_EQ(idle::bridgingBlips({{0, 1}, {1.5, 2}}, 0.35), (Spans{{0, 1}, {1.5, 2}}));
}

class ZoomIdleCutSilenceMedia : public ::testing::Test {
protected:
    test::TemporaryFolder folder{std::filesystem::temp_directory_path(), "silence-"};

    static void expectSpans(const Spans& actual, const Spans& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_NEAR(actual[i].lower, expected[i].lower, oneFrame) << i;
            EXPECT_NEAR(actual[i].upper, expected[i].upper, oneFrame) << i;
        }
    }
};

TEST_F(ZoomIdleCutSilenceMedia, FindsTheGapsOfATone) {
    const auto file = test::makeMedia(
        folder.path() / "tone.wav",
        "-f lavfi -i \"aevalsrc=0.4*sin(2*PI*440*t)*(lt(t\\,2)+between(t\\,5\\,7)+gte(t\\,9)):d=10:s=48000\" "
        "-c:a pcm_s16le");
    expectSpans(idle::nearSilentSpans(file), {{2, 5}, {7, 9}});
}

TEST_F(ZoomIdleCutSilenceMedia, AllZeroAudioIsOneSpan) {
    const auto file = test::makeMedia(folder.path() / "zero.wav",
                                      "-f lavfi -i anullsrc=r=44100:cl=stereo:d=10 -c:a pcm_s16le");
    expectSpans(idle::nearSilentSpans(file), {{0, 10}});
}

TEST_F(ZoomIdleCutSilenceMedia, LaterBuffersArePlacedByTheirOwnTimeStamps) {
    // Tone 0-2 s, silence 2-4 s, then nothing for 3 s; tone 7-9 s and silence 9-11 s.
    const auto file = test::makeMedia(
        folder.path() / "gap.mka",
        "-f lavfi -i \"aevalsrc=0.4*sin(2*PI*440*t)*(lt(t\\,2)+between(t\\,4\\,6)):d=8:s=48000\" "
        "-af \"asetpts=PTS+gte(T\\,4)*3/TB\" -c:a pcm_s16le");
    expectSpans(idle::nearSilentSpans(file), {{2, 4}, {9, 11}});
}

TEST_F(ZoomIdleCutSilenceMedia, NoAudioGivesNothingAndCancellationStops) {
    const auto video =
        test::makeMedia(folder.path() / "mute.mp4",
                        "-f lavfi -i testsrc2=size=64x64:rate=10:d=2 -c:v libx264 -preset ultrafast");
    EXPECT_TRUE(idle::nearSilentSpans(video).empty());
    const auto tone = test::makeMedia(folder.path() / "t.wav", "-f lavfi -i sine=d=3 -c:a pcm_s16le");
    int polls = 0;
    EXPECT_THROW(idle::nearSilentSpans(tone, [&] { return ++polls > 3; }), CancellationError);
}

}  // namespace
}  // namespace doziv
