// The drift detector: when reports are issued, how they are graded, and the summary's verdict.
#include "Audio/DriftDetector.h"

#include <gtest/gtest.h>

using namespace doziv;
using namespace std::chrono_literals;
using Severity = DriftDetector::DriftSeverity;

namespace {
DriftDetector::Configuration configuration(double interval, int64_t frameRate = 30) {
    return {frameRate, 48000, 2, interval, 5, 10};
}
MediaTime seconds(double s) {
    return MediaTime::fromSeconds(s, 600);
}
}  // namespace

TEST(DriftDetector, GradesByTheLargerPercentageAndTheAbsoluteAVDrift) {
    struct Case {
        int64_t expectedVideo, actualVideo, expectedAudio, actualAudio;
        double av;
        Severity severity;
    };
    const Case cases[] = {
        {1000, 1000, 48000, 48000, 33, Severity::normal},  // 33 ms is not above 33
        {1000, 1001, 48000, 48000, 0, Severity::normal},   // 0.1 % is not above 0.1
        {1000, 1000, 48000, 48000, 33.01, Severity::warning},
        {1000, 1000, 48000, 48000, 100, Severity::warning},    // 100 ms is not above 100
        {1000, 1010, 48000, 48000, 0, Severity::warning},      // exactly 1.0 %
        {1000, 1000, 48000, 47000, 0, Severity::critical},     // audio short by 2 %
        {1000, 1000, 48000, 48000, -150, Severity::critical},  // absolute value
        {0, 5, 0, 0, 0, Severity::normal},                     // nothing expected: 0 %
    };
    for (const auto& c : cases) {
        DriftDetector::DriftReport r(1, c.expectedVideo, c.actualVideo, c.expectedAudio, c.actualAudio, c.av);
        EXPECT_EQ(r.severity(), c.severity)
            << c.actualVideo << " frames, " << c.actualAudio << " samples, " << c.av;
        EXPECT_EQ(r.videoFrameDrift(), c.actualVideo - c.expectedVideo);
    }
    const DriftDetector::DriftReport back = DriftDetector::DriftReport::fromJson(
        DriftDetector::DriftReport(2, 60, 59, 96000, 96000, -12.5).toJson());
    EXPECT_EQ(back.toJson(), DriftDetector::DriftReport(2, 60, 59, 96000, 96000, -12.5).toJson());
    Json bad = back.toJson();
    bad["severity"] = "severe";
    EXPECT_THROW(DriftDetector::DriftReport::fromJson(bad), JsonError);
}

TEST(DriftDetector, ReportsFollowIncomingMediaAtLeastOneIntervalApart) {
    auto clock = std::make_shared<ManualClock>();
    DriftDetector detector(configuration(1.0), clock);
    std::vector<double> reported, warned;
    detector.setOnDriftReport([&](const auto& r) { reported.push_back(r.timestampSeconds()); });
    detector.setOnDriftWarning([&](const auto& r) { warned.push_back(r.timestampSeconds()); });
    detector.recordVideoFrame(seconds(0));  // not started: counted, never reported
    EXPECT_FALSE(detector.currentReport());
    detector.start();
    const auto begin = clock->now();
    for (double at : {0.4, 1.05, 1.9, 2.1, 3.0}) {
        clock->set(begin +
                   std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(at)));
        detector.recordVideoFrame(seconds(at));
        detector.recordAudioSamples(static_cast<int64_t>(48000 * 0.35), seconds(at));
    }
    ASSERT_EQ(detector.allReports().size(), 2u);
    EXPECT_DOUBLE_EQ(detector.allReports()[0].timestampSeconds(), 1.05);
    EXPECT_DOUBLE_EQ(detector.allReports()[1].timestampSeconds(), 2.1);
    EXPECT_EQ(reported, (std::vector<double>{1.05, 2.1}));
    // 2 frames at 1.05 s against 31 expected: critical, so it also warned.
    EXPECT_EQ(detector.allReports()[0].actualVideoFrames(), 2);
    EXPECT_EQ(detector.allReports()[0].expectedVideoFrames(), 31);
    EXPECT_EQ(warned.size(), 2u);
    const auto kept = detector.stop();
    EXPECT_EQ(kept.size(), 2u);
    clock->advance(5s);
    detector.recordVideoFrame(seconds(9));  // stopped: no report
    EXPECT_EQ(detector.allReports().size(), 2u);
    detector.start();
    EXPECT_TRUE(detector.allReports().empty());
}

TEST(DriftDetector, AnIntervalOfZeroReportsEveryBufferAndTheSummaryCancelsSignedDrift) {
    auto clock = std::make_shared<ManualClock>();
    DriftDetector detector(configuration(0, 0), clock);
    detector.start();
    detector.recordVideoFrame(seconds(0.05));       // audio still at 0: +50 ms
    detector.recordAudioSamples(0, seconds(0.10));  // -50 ms
    EXPECT_EQ(detector.allReports().size(), 2u);
    const auto s = detector.summary();
    EXPECT_EQ(s.totalReports, 2);
    EXPECT_NEAR(s.maxAVDriftMilliseconds, 50, 1e-9);
    EXPECT_NEAR(s.averageAVDriftMilliseconds, 0, 1e-9);
    EXPECT_EQ(s.warningCount, 2);
    EXPECT_TRUE(s.passed());  // warnings only, and below 100 ms
}

TEST(DriftDetector, SummaryVerdict) {
    EXPECT_TRUE(DriftDetector::DriftSummary{}.passed());
    DriftDetector::DriftSummary s;
    s.totalReports = 1;
    s.maxAVDriftMilliseconds = 100;
    EXPECT_FALSE(s.passed());  // strictly below 100
    s.maxAVDriftMilliseconds = 10;
    s.criticalCount = 1;
    EXPECT_FALSE(s.passed());
    s.criticalCount = 0;
    EXPECT_TRUE(s.passed());
    EXPECT_EQ(DriftDetector::DriftSummary::fromJson(s.toJson()).toJson(), s.toJson());
    EXPECT_EQ(s.toJson().size(), 8u);
}

TEST(DriftDetector, PrintedForm) {
    const DriftDetector::DriftReport r(125, 3750, 3749, 6000000, 6000480, -12.25);
    EXPECT_EQ(DriftDetector::format(r),
              "✅ [Drift Report @ 2m]\n   Video: expected=3750, actual=3749, drift=-1 (0.027%)\n"
              "   Audio: expected=6000000, actual=6000480, drift=480 (0.008%)\n   A/V Sync: -12.25ms");
}
