#include "Coordinator/SampleBufferRetiming.h"
#include "Video/TimestampSynchronizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace doziv {
namespace {

MediaTime seconds(double value) {
    return MediaTime::fromSeconds(value, 1'000'000'000);
}

TEST(SampleBufferRetiming, MovesAnAudioBufferToTheTargetAndKeepsItsDuration) {
    AudioBuffer buffer;
    buffer.format = {48000, 2};
    buffer.samples.assign(2 * 480, 0.5f);
    buffer.pts = seconds(5.0);

    auto moved = SampleBufferRetiming::copy(buffer, seconds(2.0));
    ASSERT_TRUE(moved);
    EXPECT_DOUBLE_EQ(moved->pts.seconds(), 2.0);
    EXPECT_EQ(moved->duration(), buffer.duration());
    EXPECT_EQ(moved->samples, buffer.samples);
    EXPECT_DOUBLE_EQ(buffer.pts.seconds(), 5.0);  // the input is not changed
}

TEST(SampleBufferRetiming, RefusesTimesThatAreNotNumeric) {
    AudioBuffer buffer;
    buffer.samples.assign(16, 0.f);
    buffer.pts = seconds(1.0);
    AudioBuffer untimed = buffer;
    untimed.pts = MediaTime::invalid();

    EXPECT_FALSE(SampleBufferRetiming::copy(untimed, seconds(1.0)));
    EXPECT_FALSE(SampleBufferRetiming::copy(buffer, MediaTime::invalid()));
    EXPECT_FALSE(SampleBufferRetiming::copy(buffer, MediaTime::positiveInfinity()));
    EXPECT_FALSE(SampleBufferRetiming::copy(buffer, MediaTime::indefinite()));
}

TEST(SampleBufferRetiming, CopiesAFrameWithItsPixelsAtTheTarget) {
    auto frame = VideoFrame::make(PixelFormat::NV12, 16, 8);
    frame->fill(16, 128, 200);
    frame->pts = seconds(7.0);
    frame->duration = MediaTime(1, 30);
    auto pool = FramePool::make(PixelFormat::NV12, 16, 8);

    auto copy = SampleBufferRetiming::copy(*frame, seconds(1.5), pool);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), frame.get());
    EXPECT_DOUBLE_EQ(copy->pts.seconds(), 1.5);
    EXPECT_EQ(copy->duration, frame->duration);
    EXPECT_EQ(copy->data(0)[0], 16);
    EXPECT_EQ(copy->data(1)[1], 200);
    EXPECT_DOUBLE_EQ(frame->pts.seconds(), 7.0);
    EXPECT_FALSE(SampleBufferRetiming::copy(*frame, MediaTime::invalid()));
}

struct TimelineStep {
    double capture, recording, pause;
    std::optional<double> expected;
};

void runTimeline(const std::vector<TimelineStep>& steps) {
    TimestampSynchronizer::AudioCaptureTimeline timeline;
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        auto result =
            timeline.presentationTime(seconds(step.capture), seconds(step.recording), seconds(step.pause));
        ASSERT_EQ(result.has_value(), step.expected.has_value()) << "step " << i;
        if (result) {
            EXPECT_NEAR(result->seconds(), *step.expected, 1e-9) << "step " << i;
        }
    }
}

TEST(AudioCaptureTimeline, AnchorsAtTheFirstAcceptedBufferAndFollowsTheCaptureClock) {
    // Arrival time (recording) plays no part after the anchor; completed pause time is taken out.
    runTimeline({{100.0, 3.0, 0.0, 3.0}, {101.0, 9.0, 0.5, 3.5}, {102.0, 9.0, 0.5, 4.5}});
}

TEST(AudioCaptureTimeline, RefusesANegativeRecordingTimeWithoutAnchoring) {
    runTimeline({{100.0, -0.1, 0.0, std::nullopt}, {100.5, 1.0, 0.0, 1.0}, {101.0, 7.0, 0.0, 1.5}});
}

TEST(AudioCaptureTimeline, KeepsTheAnchorWhenAResultWouldBeNegative) {
    runTimeline({{100.0, 1.0, 0.0, 1.0}, {98.0, 5.0, 0.0, std::nullopt}, {100.25, 5.0, 0.0, 1.25}});
}

TEST(AudioCaptureTimeline, PicksUpAfterAGapOnItsOwnClock) {
    // A 4 s silence of the source: the next buffer lands 4 s later, however late it arrives.
    runTimeline({{50.0, 2.0, 0.0, 2.0}, {50.02, 2.02, 0.0, 2.02}, {54.02, 9.0, 0.0, 6.02}});
}

TEST(AudioCaptureTimeline, RefusesANegativePauseTotal) {
    TimestampSynchronizer::AudioCaptureTimeline timeline;
    EXPECT_FALSE(timeline.presentationTime(seconds(1), seconds(1), seconds(-0.5)));
    EXPECT_FALSE(timeline.anchor);
    EXPECT_FALSE(timeline.presentationTime(MediaTime::invalid(), seconds(1), seconds(0)));
    EXPECT_FALSE(timeline.anchor);
}

}  // namespace
}  // namespace doziv
