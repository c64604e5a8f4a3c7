#include "Audio/MicrophoneSilenceTracker.h"
#include "Utilities/UserDefaults.h"

#include <gtest/gtest.h>

using namespace doziv;
using V = MicrophoneSilenceTracker::Verdict;

namespace {
AudioBuffer buffer(size_t frames, float value, double rate = 48000) {
    AudioBuffer b;
    b.format = {rate, 1};
    b.samples.assign(frames, value);
    return b;
}
struct SilenceTrackerTest : ::testing::Test {
    std::shared_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    MicrophoneSilenceTracker tracker;
    void SetUp() override { tracker.reset(*defaults); }
};
}  // namespace

TEST_F(SilenceTrackerTest, TriggersOnceAtThreeSeconds) {
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(tracker.observe(buffer(12000, 0), false), V::none) << i;
    EXPECT_EQ(tracker.observe(buffer(12000, 0), false), V::silenceDetected);
    EXPECT_EQ(tracker.observe(buffer(12000, 0), false), V::none);
    EXPECT_TRUE(tracker.isSilent());
    EXPECT_TRUE(tracker.didEverDetectSilence());
}

TEST_F(SilenceTrackerTest, SummedDurationsNeedTheThreeHundredFirstSmallBuffer) {
    for (int i = 1; i <= 300; ++i) ASSERT_EQ(tracker.observe(buffer(480, 0), false), V::none) << i;
    EXPECT_EQ(tracker.observe(buffer(480, 0), false), V::silenceDetected);
}

TEST_F(SilenceTrackerTest, RecoveryNeedsAnUnbrokenSignalRun) {
    for (int i = 0; i < 12; ++i) tracker.observe(buffer(12000, 0), false);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(tracker.observe(buffer(12000, 0.1f), false), V::none);
    EXPECT_EQ(tracker.observe(buffer(12000, 0), false), V::none);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(tracker.observe(buffer(12000, 0.1f), false), V::none);
    EXPECT_EQ(tracker.observe(buffer(12000, 0.1f), false), V::audioRecovered);
    EXPECT_FALSE(tracker.isSilent());
    EXPECT_TRUE(tracker.didEverDetectSilence());
}

TEST_F(SilenceTrackerTest, MutedBuffersAndKillSwitchChangeNothing) {
    tracker.observe(buffer(48000, 0), true);
    EXPECT_EQ(tracker.observedSeconds(), 0);
    defaults->set("micSilenceDetectionDisabled", true);
    tracker.reset(*defaults);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(tracker.observe(buffer(12000, 0), false), V::none);
    EXPECT_EQ(tracker.observedSeconds(), 0);
}

TEST_F(SilenceTrackerTest, UnknownRateCountsAt48kAndNegativeZeroIsSignal) {
    tracker.observe(buffer(48000, 0, 0), false);
    EXPECT_DOUBLE_EQ(tracker.observedSeconds(), 1.0);
    EXPECT_FALSE(MicrophoneSilenceTracker::isAllZeroBytes(buffer(10, -0.0f)));
    EXPECT_TRUE(MicrophoneSilenceTracker::isAllZeroBytes(buffer(13, 0.0f)));
    EXPECT_FALSE(MicrophoneSilenceTracker::isAllZeroBytes(buffer(0, 0.0f)));
    const unsigned char bytes[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_FALSE(MicrophoneSilenceTracker::isAllZero(bytes, 11));
    EXPECT_TRUE(MicrophoneSilenceTracker::isAllZero(bytes, 10));
    EXPECT_FALSE(MicrophoneSilenceTracker::isAllZero(nullptr, 4));
}
