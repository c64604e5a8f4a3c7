#include "Coordinator/DriftMonitor.h"
#include "Utilities/Log.h"
#include "Video/TimestampSynchronizer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace doziv;
using namespace std::chrono_literals;

namespace {

MediaTime ns(std::chrono::nanoseconds value) {
    return MediaTime(value.count(), 1'000'000'000);
}

class TimestampSynchronizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogSink([this](std::string_view line) {
            std::lock_guard guard(mutex);
            lines.emplace_back(line);
        });
    }
    void TearDown() override { setLogSink(nullptr); }

    bool logged(std::string_view text) {
        std::lock_guard guard(mutex);
        for (auto& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    size_t count(std::string_view text) {
        std::lock_guard guard(mutex);
        size_t n = 0;
        for (auto& line : lines) n += line.find(text) != std::string::npos;
        return n;
    }
    // A 2 s pause ending at `clock`'s current time + 2 s.
    void pauseFor(std::chrono::nanoseconds length) {
        sync.recordPauseStart();
        clock->advance(length);
        sync.recordPauseEnd();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(100s);
    TimestampSynchronizer sync{clock};
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST_F(TimestampSynchronizerTest, FirstSampleOnFreshClockSetsTheEpoch) {
    EXPECT_FALSE(sync.isInitialized());
    EXPECT_DOUBLE_EQ(sync.presentationTime(ns(42s)).seconds(), 0.0);
    ASSERT_TRUE(sync.isInitialized());
    EXPECT_EQ(sync.currentEpoch()->cmTimeAtStart, ns(42s));
    EXPECT_TRUE(logged("[TimestampSynchronizer] Auto-initialized epoch with first frame PTS: 42.0s"));
    EXPECT_DOUBLE_EQ(sync.presentationTime(ns(43500ms)).seconds(), 1.5);
}

TEST_F(TimestampSynchronizerTest, SampleBeforeTheEpochClampsToZeroAndLogsBoth) {
    sync.initializeEpoch();  // epoch at host time 100 s
    EXPECT_EQ(sync.presentationTime(ns(99s)), MediaTime::zero());
    EXPECT_TRUE(logged("Negative timestamp after pause adjustment (-1.0s), using corrected PTS"));
    EXPECT_TRUE(logged("Corrected PTS is also negative (-1.0s) — clamping to zero."));
}

TEST_F(TimestampSynchronizerTest, CompletedPauseIsDeductedWithDebugLine) {
    sync.initializeEpoch();
    clock->advance(3s);
    pauseFor(2s);
    EXPECT_DOUBLE_EQ(sync.totalPauseTime().seconds(), 2.0);
    EXPECT_DOUBLE_EQ(sync.presentationTime(ns(110s)).seconds(), 8.0);
    EXPECT_TRUE(logged("[TimestampSynchronizer] 🔍 DEBUG: correctedPTS=10.000s - pauseTime=2.000s = 8.000s"));
    EXPECT_TRUE(logged("[TimestampSynchronizer] Pause ended. Duration: 2.0s, Total pause time: 2.0s"));
}

TEST_F(TimestampSynchronizerTest, NegativeAfterPauseFallsBackToCorrectedTime) {
    sync.initializeEpoch();
    pauseFor(2s);
    // 1 s after the epoch, but 2 s of pause: the undeducted time is used.
    EXPECT_DOUBLE_EQ(sync.presentationTime(ns(101s)).seconds(), 1.0);
    EXPECT_FALSE(logged("also negative"));
}

TEST_F(TimestampSynchronizerTest, SourceFirstSeenAfterPauseKeepsItsOwnTimeUntilThePauseIsCovered) {
    sync.initializeEpoch();
    pauseFor(2s);
    EXPECT_DOUBLE_EQ(sync.presentationTime(ns(500s), "mic").seconds(), 0.0);
    EXPECT_TRUE(logged("[TimestampSynchronizer] ✅ Initialized epoch for source 'mic': 500.0s"));
    EXPECT_DOUBLE_EQ(sync.presentationTime(ns(501s), "mic").seconds(), 1.0);
    EXPECT_TRUE(logged(
        "Negative timestamp for source 'mic': -1.0s after pause adjustment, using epoch-adjusted PTS"));
    EXPECT_DOUBLE_EQ(sync.presentationTime(ns(505s), "mic").seconds(), 3.0);
    // Before the source's own epoch: zero.
    EXPECT_EQ(sync.presentationTime(ns(400s), "mic"), MediaTime::zero());
}

TEST_F(TimestampSynchronizerTest, PauseStartTwiceKeepsFirstAndEndWithoutStartChangesNothing) {
    sync.initializeEpoch();
    sync.recordPauseEnd();
    EXPECT_TRUE(logged("[TimestampSynchronizer] Warning: No pause to end"));
    EXPECT_EQ(sync.totalPauseTime(), MediaTime::zero());
    sync.recordPauseStart();
    clock->advance(1s);
    sync.recordPauseStart();
    EXPECT_TRUE(logged("[TimestampSynchronizer] Warning: Pause already started"));
    clock->advance(1s);
    sync.recordPauseEnd();
    EXPECT_DOUBLE_EQ(sync.totalPauseTime().seconds(), 2.0);
    EXPECT_FALSE(sync.isPaused());
}

TEST_F(TimestampSynchronizerTest, RecordingTimeAdvancesDuringPauseAndDropsBackAfter) {
    EXPECT_EQ(sync.currentRecordingTime(), MediaTime::zero());
    sync.initializeEpoch();
    clock->advance(5s);
    sync.recordPauseStart();
    clock->advance(3s);
    EXPECT_DOUBLE_EQ(sync.currentRecordingTime().seconds(), 8.0);
    EXPECT_EQ(sync.currentRecordingTime().timescale, 90000);
    sync.recordPauseEnd();
    EXPECT_DOUBLE_EQ(sync.currentRecordingTime().seconds(), 5.0);
    EXPECT_DOUBLE_EQ(sync.elapsedSeconds(), 5.0);
}

TEST_F(TimestampSynchronizerTest, PresentationClockAppliesOffsetAndPause) {
    EXPECT_FALSE(sync.currentPresentationClockTime().isValid());
    sync.initializeEpoch();
    clock->advance(4s);
    pauseFor(1s);
    sync.correctDrift(0.2);
    EXPECT_NEAR(sync.currentPresentationClockTime().seconds(), 4.2, 1e-9);
}

TEST_F(TimestampSynchronizerTest, CaptureAlignedAudioNeedsEpochAndNoPause) {
    EXPECT_FALSE(sync.captureAlignedAudioTime(ns(7s), "system"));
    sync.initializeEpoch();
    clock->advance(3s);
    auto first = sync.captureAlignedAudioTime(ns(7s), "system");
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->seconds(), 3.0);
    sync.recordPauseStart();
    EXPECT_FALSE(sync.captureAlignedAudioTime(ns(8s), "system"));
    clock->advance(500ms);
    sync.recordPauseEnd();
    // Follows the capture clock from the anchor, less the pause completed since.
    auto later = sync.captureAlignedAudioTime(ns(9s), "system");
    ASSERT_TRUE(later);
    EXPECT_DOUBLE_EQ(later->seconds(), 4.5);
    sync.resetEpoch();
    EXPECT_FALSE(sync.captureAlignedAudioTime(ns(9s), "system"));
}

TEST(AudioCaptureTimelineTest, AnchorsOnFirstAcceptedBuffer) {
    TimestampSynchronizer::AudioCaptureTimeline timeline;
    EXPECT_FALSE(timeline.presentationTime(MediaTime(100, 1), MediaTime(-1, 1), MediaTime::zero()));
    EXPECT_FALSE(timeline.anchor);
    EXPECT_DOUBLE_EQ(
        timeline.presentationTime(MediaTime(100, 1), MediaTime(3, 1), MediaTime::zero())->seconds(), 3.0);
    EXPECT_DOUBLE_EQ(
        timeline.presentationTime(MediaTime(101, 1), MediaTime(9, 1), MediaTime(1, 2))->seconds(), 3.5);
    EXPECT_FALSE(timeline.presentationTime(MediaTime(90, 1), MediaTime(9, 1), MediaTime::zero()));
    ASSERT_TRUE(timeline.anchor);
    EXPECT_EQ(timeline.anchor->capture, MediaTime(100, 1));
    EXPECT_FALSE(timeline.presentationTime(MediaTime::invalid(), MediaTime(9, 1), MediaTime::zero()));
}

struct DriftCase {
    double drift;
    double expectedOffset;
};

class CorrectDriftTest : public TimestampSynchronizerTest, public ::testing::WithParamInterface<DriftCase> {};

TEST_P(CorrectDriftTest, ClampsAndIgnoresSmallDrift) {
    sync.correctDrift(GetParam().drift);
    EXPECT_NEAR(sync.epochOffset().seconds(), GetParam().expectedOffset, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, CorrectDriftTest,
                         ::testing::Values(DriftCase{0.05, 0.0}, DriftCase{-0.05, 0.0}, DriftCase{2.0, 0.5},
                                           DriftCase{-0.2, -0.2}, DriftCase{-3.0, -0.5}));

TEST_F(TimestampSynchronizerTest, DriftCorrectionLogsAndShiftsMappings) {
    sync.correctDrift(0.05);
    EXPECT_TRUE(logged("[TimestampSynchronizer] Drift too small to correct: 0.05s"));
    sync.initializeEpoch();
    sync.correctDrift(2.0);
    EXPECT_TRUE(logged("[TimestampSynchronizer] ✅ Drift corrected: 0.500s, total offset: 0.500s"));
    EXPECT_DOUBLE_EQ(sync.presentationTime(ns(101s)).seconds(), 1.5);
}

TEST_F(TimestampSynchronizerTest, HostTimeConversion) {
    EXPECT_EQ(sync.cmTime(123456789), MediaTime(123456789, 1'000'000'000));
    sync.initializeEpoch();
    EXPECT_EQ(sync.cmTime(50'000'000'000ull), MediaTime::zero());
    auto later = sync.cmTime(102'500'000'000ull);
    EXPECT_EQ(later.timescale, 90000);
    EXPECT_DOUBLE_EQ(later.seconds(), 2.5);
}

TEST_F(TimestampSynchronizerTest, AdjustedBufferAcceptsExactlyOneDayAndRejectsBeyond) {
    sync.initializeEpoch();
    auto frame = VideoFrame::make(PixelFormat::BGRA, 4, 2);
    frame->data()[0] = 77;
    frame->duration = MediaTime(1, 30);

    frame->pts = ns(100s + 86400s);
    auto copy = sync.adjustedSampleBuffer(*frame);
    ASSERT_TRUE(copy);
    EXPECT_DOUBLE_EQ(copy->pts.seconds(), 86400.0);
    EXPECT_EQ(copy->duration, MediaTime(1, 30));
    EXPECT_EQ(copy->data()[0], 77);
    EXPECT_EQ(frame->pts, ns(100s + 86400s));  // the input is not changed

    frame->pts = ns(100s + 86400s + 1ms);
    EXPECT_FALSE(sync.adjustedSampleBuffer(*frame));
    EXPECT_TRUE(
        logged("[TimestampSynchronizer] ERROR: Invalid adjusted PTS: 86400.001s (original: 86500.001s) - "
               "returning nil"));

    AudioBuffer audio;
    audio.samples.assign(96, 0.5f);
    audio.pts = ns(101s);
    auto audioCopy = sync.adjustedSampleBuffer(audio);
    ASSERT_TRUE(audioCopy);
    EXPECT_DOUBLE_EQ(audioCopy->pts.seconds(), 1.0);
    EXPECT_EQ(audioCopy->samples, audio.samples);
}

TEST_F(TimestampSynchronizerTest, ResetClearsEverything) {
    sync.initializeEpoch();
    pauseFor(1s);
    sync.correctDrift(0.3);
    sync.presentationTime(ns(3s), "mic");
    sync.resetEpoch();
    EXPECT_FALSE(sync.isInitialized());
    EXPECT_EQ(sync.totalPauseTime(), MediaTime::zero());
    EXPECT_EQ(sync.epochOffset(), MediaTime::zero());
    sync.presentationTime(ns(9s), "mic");
    EXPECT_EQ(count("Initialized epoch for source 'mic'"), 2u);
}

struct DriftMonitorCase {
    const char* name;
    bool audio;
    double video;
    double audioSeconds;
    std::optional<DriftMonitor::DriftEvent::DriftSeverity> severity;
    const char* stream;
};

TEST(DriftMonitorTest, ClassifiesTheGap) {
    using S = DriftMonitor::DriftEvent::DriftSeverity;
    const DriftMonitorCase cases[] = {
        {"no audio yet", false, 3.0, 9.0, std::nullopt, ""},
        {"exactly 0.1 is nothing", true, 0.0, 0.1, std::nullopt, ""},
        {"exactly 0.5 is a warning", true, 2.0, 1.5, S::warning, "audio"},
        {"video behind is critical", true, 3.0, 3.7, S::critical, "video"},
        {"equal", true, 2.0, 2.0, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        DriftMonitor monitor;
        monitor.updateVideoTimestamp(MediaTime::fromSeconds(c.video, 1000));
        if (c.audio) monitor.updateAudioTimestamp(MediaTime::fromSeconds(c.audioSeconds, 1000));
        auto event = monitor.checkDrift();
        ASSERT_EQ(event.has_value(), c.severity.has_value()) << c.name;
        if (event) {
            EXPECT_EQ(event->severity, *c.severity) << c.name;
            EXPECT_EQ(event->sourceStream, c.stream) << c.name;
            EXPECT_NEAR(event->driftSeconds, std::fabs(c.video - c.audioSeconds), 1e-9) << c.name;
        }
    }
    DriftMonitor monitor;
    monitor.updateAudioTimestamp(MediaTime(5, 1));
    monitor.updateVideoTimestamp(MediaTime::invalid());
    EXPECT_FALSE(monitor.checkDrift());
    monitor.reset();
    EXPECT_FALSE(monitor.hasReceivedAudio);
    EXPECT_EQ(DriftMonitor::DriftEvent::rawValue(S::critical), "critical");
    EXPECT_EQ(DriftMonitor::DriftEvent::fromRawValue("warning"), S::warning);
    EXPECT_FALSE(DriftMonitor::DriftEvent::fromRawValue("Warning"));
}

}  // namespace
