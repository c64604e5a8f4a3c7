#include "Coordinator/ScreenFramePacer.h"
#include "SamplePathFixture.h"

#include <gtest/gtest.h>

namespace doziv {
namespace {

MediaTime seconds(double value) {
    return MediaTime::fromSeconds(value, 1'000'000'000);
}

TEST(ScreenFramePacingPolicy, ClampsFrameRateAndGapFactor) {
    struct Case {
        int frameRate;
        double gapFactor;
        MediaTime frameDuration;
        double effectiveGap;
    };
    for (const auto& c : std::vector<Case>{{30, 2.0, MediaTime(1, 30), 2.0},
                                           {0, 2.0, MediaTime(1, 1), 2.0},
                                           {-5, 2.0, MediaTime(1, 1), 2.0},
                                           {60, 1.0, MediaTime(1, 60), 1.5}}) {
        ScreenFramePacingPolicy policy(c.frameRate, c.gapFactor);
        EXPECT_EQ(policy.frameDuration, c.frameDuration) << c.frameRate;
        EXPECT_DOUBLE_EQ(policy.gapFactor, c.effectiveGap) << c.frameRate;
    }
}

TEST(ScreenFramePacingPolicy, PlacesADuplicateOneFrameAfterTheLastOnceTwoFramesOld) {
    ScreenFramePacingPolicy policy(30, 2.0);
    struct Case {
        MediaTime last, now;
        std::optional<MediaTime> expected;
    };
    const MediaTime ten(10, 1);
    for (const auto& c : std::vector<Case>{
             {ten, ten + MediaTime(2, 30), ten + MediaTime(1, 30)},  // exactly two frames: a duplicate
             {ten, ten + MediaTime(59, 900), std::nullopt},          // just under two frames
             {ten, ten + MediaTime(5, 30), ten + MediaTime(1, 30)},  // far behind: still one frame on
             {MediaTime::zero(), seconds(5), std::nullopt},          // nothing written yet
             {seconds(-1), seconds(5), std::nullopt},
             {MediaTime::invalid(), seconds(5), std::nullopt},
             {ten, MediaTime::invalid(), std::nullopt},
         }) {
        auto result = policy.syntheticPTS(c.last, c.now);
        ASSERT_EQ(result.has_value(), c.expected.has_value()) << c.last.seconds() << " " << c.now.seconds();
        if (result) {
            EXPECT_EQ(*result, *c.expected);
        }
    }
}

TEST(ScreenFramePacingPolicy, CatchUpAndMissingSlotsAroundANewFrame) {
    ScreenFramePacingPolicy policy(30, 2.0);
    const MediaTime ten(10, 1);
    struct Case {
        MediaTime last, next;
        std::optional<MediaTime> fill;
        int64_t missing;
    };
    for (const auto& c : std::vector<Case>{
             {ten, ten + MediaTime(1, 30), std::nullopt, 0},              // the next slot: nothing to fill
             {ten, ten + MediaTime(44, 900), std::nullopt, 0},            // under 1.5 frames: jitter
             {ten, ten + MediaTime(45, 900), ten + MediaTime(1, 30), 1},  // 1.5 frames: one slot empty
             {ten, ten + MediaTime(2, 30), ten + MediaTime(1, 30), 1},
             {ten, ten + MediaTime(5, 30), ten + MediaTime(1, 30), 4},
             {MediaTime::zero(), seconds(5), std::nullopt, 0},  // nothing written yet
             {ten, MediaTime::invalid(), std::nullopt, 0},
         }) {
        auto fill = policy.catchUpPTS(c.last, c.next);
        ASSERT_EQ(fill.has_value(), c.fill.has_value()) << c.next.seconds();
        if (fill) {
            EXPECT_EQ(*fill, *c.fill);
        }
        EXPECT_EQ(policy.missingSlots(c.last, c.next), c.missing) << c.next.seconds();
    }
}

using FramePacing = samplepaths::SamplePathFixture;

// The timer trails the clock by one to two frames; a new frame after a quiet spell must not leave the
// slot behind the last duplicate empty (a static screen lost one frame in seven that way).
TEST_F(FramePacing, ANewFrameAfterAQuietSpellLeavesNoSlotEmpty) {
    setNow(10.0);
    sendFrame(10.0);
    for (int i = 2; i <= 7; ++i) {  // the timer's ticks, each one frame on
        setNow(10.0 + i / 30.0);
        tick();
    }
    ASSERT_EQ(video->times().size(), 7u);  // 10.0 and duplicates up to 10.2, a frame behind the clock
    setNow(10.25);
    sendFrame(10.0 + 7.5 / 30.0);  // the next complete frame, half a frame late
    auto times = video->times();
    ASSERT_EQ(times.size(), 9u);
    for (size_t i = 1; i + 1 < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 1.0 / 30, 1e-6) << i;
    EXPECT_NEAR(times.back(), 10.25, 1e-6);
    EXPECT_EQ(coordinator->metricsSnapshot().missingFrameSlots, 0);

    // A frame far behind a stalled timer: a quarter of a second of slots before it is filled, the
    // rest stays a hole and is counted.
    setNow(12.01);
    sendFrame(12.01);
    times = video->times();
    EXPECT_NEAR(times.back(), 12.01, 1e-6);
    EXPECT_EQ(times.size(), 9u + 7u + 1u);
    EXPECT_EQ(coordinator->metricsSnapshot().missingFrameSlots, 45);
}

TEST_F(FramePacing, FillsAStaticScreenOneFramePerTickUntilANewFrameArrives) {
    setNow(10.0);
    sendFrame(10.0);
    ASSERT_TRUE(pacingTick) << "the first written frame arms pacing";
    EXPECT_EQ(pacingInterval, std::chrono::nanoseconds(33'333'333));

    setNow(10.05);  // 1.5 frames: too early
    tick();
    EXPECT_EQ(video->times().size(), 1u);

    setNow(10.2);  // far behind: one duplicate per tick, each one frame later
    tick();
    tick();
    tick();
    auto times = video->times();
    ASSERT_EQ(times.size(), 4u);
    EXPECT_NEAR(times[1], 10.0 + 1.0 / 30, 1e-6);
    EXPECT_NEAR(times[2], 10.0 + 2.0 / 30, 1e-6);
    EXPECT_NEAR(times[3], 10.1, 1e-6);
    // Duplicates are frames of their own, so the earlier append keeps its time.
    EXPECT_NE(video->frames[1].get(), video->frames[2].get());
    EXPECT_EQ(coordinator->pipeline().counters().pacedFrames, 3);
    EXPECT_EQ(coordinator->status().videoFramesWritten, 4);
    EXPECT_EQ(coordinator->metricsSnapshot().framesWritten, 4);

    setNow(10.21);
    sendFrame(10.21);  // a real frame ends the series, after the slots behind the timer are filled
    tick();
    auto filled = video->times();
    ASSERT_EQ(filled.size(), 7u);
    EXPECT_NEAR(filled[4], 10.1 + 1.0 / 30, 1e-6);
    EXPECT_NEAR(filled[5], 10.1 + 2.0 / 30, 1e-6);
    EXPECT_NEAR(filled[6], 10.21, 1e-6);

    coordinator->pipeline().stopFramePacing();
    EXPECT_EQ(countLines("[Coordinator] Frame pacing inserted 5 duplicate frames"), 1);
    EXPECT_EQ(coordinator->pipeline().counters().pacedFrames, 0);
}

TEST_F(FramePacing, WritesNoDuplicateWhilePausedOrNotRecording) {
    setNow(1.0);
    sendFrame(1.0);
    setNow(2.0);
    coordinator->pipeline().setPaused(true);
    tick();
    coordinator->pipeline().setPaused(false);
    coordinator->forceSessionStateForTesting(RecordingSessionState::stopping);
    tick();
    EXPECT_EQ(video->times().size(), 1u);
    coordinator->pipeline().stopFramePacing();
    EXPECT_EQ(countLines("[Coordinator] Frame pacing inserted"), 0);
}

TEST_F(FramePacing, IsNotArmedBeforeTheFirstWrittenFrame) {
    coordinator->pipeline().handleVideoFrame(nullptr);  // no pixel buffer: nothing written
    flush();
    EXPECT_FALSE(pacingTick);
}

TEST_F(FramePacing, DrainsWaitingFramesBeforeAnyDuplicate) {
    setNow(1.0);
    sendFrame(1.0);
    video->ready = false;
    sendFrame(1.033);
    sendFrame(1.066);
    ASSERT_EQ(coordinator->pipeline().pendingFrameCount(), 2u);
    video->ready = true;

    // The screen went static: only the pacing timer runs, and it writes the waiting frames first.
    setNow(3.0);
    tick();
    tick();
    EXPECT_EQ(coordinator->pipeline().pendingFrameCount(), 0u);
    auto times = video->times();
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1], 1.033, 1e-6);
    EXPECT_NEAR(times[2], 1.066, 1e-6);
    EXPECT_EQ(coordinator->pipeline().counters().pacedFrames, 0);
    tick();
    EXPECT_EQ(video->times().size(), 4u);
    EXPECT_EQ(coordinator->pipeline().counters().pacedFrames, 1);
}

TEST_F(FramePacing, NoticesAFailedWriterOnAStaticScreen) {
    setNow(1.0);
    sendFrame(1.0);
    writer->fail("Disk full");
    setNow(2.0);
    tick();
    tick();

    EXPECT_EQ(coordinator->sessionState(), RecordingSessionState::error);
    EXPECT_EQ(statusErrors(), std::vector<std::string>{"Writer failed: Disk full"});
    EXPECT_EQ(screen->stopCount, 1);
    EXPECT_EQ(microphone->stopCount, 1);
    EXPECT_EQ(disk->stopCount, 1);
    auto stops = eventsOf<RecordingSessionEvent::WriterFailureStopRequested>();
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].reason, "screen pacing");
}

}  // namespace
}  // namespace doziv
