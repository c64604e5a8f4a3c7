// The steps that tie segmented recording and drift handling to a recording: what a drift event asks
// for, what a correction does and records, and when the next correction may come.
#include "Coordinator/RecordingCoordinatorIntegration.h"

#include <gtest/gtest.h>

using namespace doziv;
using namespace std::chrono_literals;
using Kind = DriftCorrectionAction::Kind;
using Severity = DriftMonitor::DriftEvent::DriftSeverity;

namespace {
const std::string kSession = "0F0E0D0C-0000-4000-8000-000000000002";
}

TEST(RecordingCoordinatorIntegration, ADriftEventIsRecordedAndAsksForACorrectionOnlyWhenCorrectionIsOn) {
    struct Case {
        bool correction;
        Severity severity;
        std::optional<Kind> asked;
    };
    const Case cases[] = {{false, Severity::critical, std::nullopt},
                          {true, Severity::warning, Kind::adjustTimestampEpoch},
                          {true, Severity::critical, Kind::resynchronize}};
    for (const auto& c : cases) {
        auto store = RecordingCoordinatorIntegration::setupDriftMetrics(kSession, "/tmp");
        RecordingConfiguration configuration;
        configuration.enableDriftCorrection = c.correction;
        std::optional<Kind> asked;
        RecordingCoordinatorIntegration::handleDriftEvent(
            {2, 1.8, 0.2, "audio", c.severity}, *store, 12, configuration,
            [&](const DriftCorrectionAction& a) { asked = a.kind; });
        EXPECT_EQ(asked, c.asked);
        ASSERT_EQ(store->generateReport(12).samples().size(), 1u);
        EXPECT_DOUBLE_EQ(store->generateReport(12).samples()[0].recordingTime, 12);
    }
}

TEST(RecordingCoordinatorIntegration, CorrectionsAreCarriedOutOrReportedAsNotDoneAndAlwaysRecorded) {
    auto store = RecordingCoordinatorIntegration::setupDriftMetrics(kSession, "/tmp");
    TimestampSynchronizer synchronizer;
    EpochAdjustment adjustment;
    struct Case {
        DriftCorrectionAction action;
        bool success;
    };
    const Case cases[] = {{{Kind::insertSilence, 0.5}, false},
                          {{Kind::dropFrames, 0, 3}, false},
                          {{Kind::adjustTimestampEpoch}, true},
                          {{Kind::resynchronize}, true},
                          {{Kind::restartAudioPipeline}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(RecordingCoordinatorIntegration::applyDriftCorrection(c.action, synchronizer, adjustment,
                                                                        *store, 30, 0.02),
                  c.success)
            << c.action.actionType();
    EXPECT_TRUE(synchronizer.isInitialized());  // resynchronised: the epoch is anchored now
    const auto actions = store->generateReport(30).correctionActions();
    ASSERT_EQ(actions.size(), 5u);
    EXPECT_EQ(actions[1].actionType, "drop_frames");
    EXPECT_FALSE(actions[1].success);
    EXPECT_DOUBLE_EQ(actions[1].driftBefore, 0.02);
    // Epoch adjustments add up: 0.02 s, then 0.03 s more.
    RecordingCoordinatorIntegration::applyDriftCorrection({Kind::adjustTimestampEpoch}, synchronizer,
                                                          adjustment, *store, 31, 0.03);
    EXPECT_EQ(adjustment.value().convertScale(90000).value, 4500);
}

TEST(RecordingCoordinatorIntegration, ContextsAndTheFirstSegment) {
    DriftContext drift;
    drift.correctionCooldown = 5;
    EXPECT_FALSE(drift.canApplyCorrection());  // off, even with no correction yet
    drift.autoCorrectionEnabled = true;
    EXPECT_TRUE(drift.canApplyCorrection());
    const auto now = std::chrono::system_clock::now();
    drift.lastCorrectionTime = now;
    EXPECT_FALSE(drift.canApplyCorrection(now + 4s));
    EXPECT_TRUE(drift.canApplyCorrection(now + 5s));
    drift.clear();
    EXPECT_FALSE(drift.lastCorrectionTime);
    EXPECT_TRUE(drift.autoCorrectionEnabled);
    EXPECT_EQ(drift.correctionCooldown, 5);

    auto [controller, segment] =
        RecordingCoordinatorIntegration::setupRecoveryController("/v/take.mp4", "mp4", MediaTime(3, 1));
    EXPECT_EQ(segment.segmentNumber(), 0);
    EXPECT_EQ(segment.fileURL(), "/v/take.mp4");
    EXPECT_EQ(segment.status(), RecordingSegment::SegmentStatus::recording);
    EXPECT_EQ(segment.startTime(), MediaTime(3, 1));
    RecoveryContext recovery{controller, segment, true, {}, {}};
    recovery.clear();
    EXPECT_FALSE(recovery.controller || recovery.currentSegment || recovery.isInRecovery);
}
