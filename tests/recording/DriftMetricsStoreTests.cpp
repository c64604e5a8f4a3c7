// The drift metrics store: what it keeps, the statistics of its report, and the report file.
#include "Coordinator/DriftMetricsStore.h"
#include "Utilities/FileSystem.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace doziv;
namespace fsys = std::filesystem;
using Severity = DriftMonitor::DriftEvent::DriftSeverity;

namespace {
DriftMonitor::DriftEvent event(double drift, Severity severity = Severity::warning) {
    return {10 + drift, 10, drift, "audio", severity};
}
const std::string kSession = "a1b2c3d4-0000-4000-8000-000000000001";
}  // namespace

TEST(DriftMetricsStore, KeepsTheNewestSamplesUpToItsCap) {
    struct Case {
        int64_t cap;
        int events;
        size_t kept;
        double firstKeptDrift;  // drift i/1000 of event i (1-based)
    };
    const Case cases[] = {{1000, 1001, 1000, 0.002}, {1000, 3, 3, 0.001}, {0, 5, 0, 0}, {-1, 2, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        DriftMetricsStore store(kSession, "/tmp", c.cap);
        for (int i = 1; i <= c.events; ++i)
            store.recordDriftEvent(event(i / 1000.0, i % 2 ? Severity::warning : Severity::critical), i);
        const auto report = store.generateReport(60);
        ASSERT_EQ(report.samples().size(), c.kept);
        EXPECT_EQ(report.warningCount() + report.criticalCount(), static_cast<int64_t>(c.kept));
        if (c.kept) {
            EXPECT_DOUBLE_EQ(report.samples().front().driftSeconds, c.firstKeptDrift);
        }
        const auto stats = store.getCurrentStats();
        EXPECT_EQ(stats.warningCount, report.warningCount());
        EXPECT_DOUBLE_EQ(stats.maxDrift, report.maxDrift());
        if (!c.kept) {
            EXPECT_EQ(report.averageDrift(), 0);
        }
    }
}

TEST(DriftMetricsStore, ReportStatisticsCountOnlyKnownSeveritiesButAverageEverySample) {
    const auto now = std::chrono::system_clock::now();
    const std::vector<DriftSample> samples = {{now, 1, 1, 1, 0.2, "warning", "audio"},
                                              {now, 2, 2, 2, 0.6, "critical", "video"},
                                              {now, 3, 3, 3, 0.4, "unknown", "audio"}};
    const DriftMetricsReport report(kSession, now, std::nullopt, 3, samples, {});
    EXPECT_EQ(report.warningCount(), 1);
    EXPECT_EQ(report.criticalCount(), 1);
    EXPECT_DOUBLE_EQ(report.maxDrift(), 0.6);
    EXPECT_NEAR(report.averageDrift(), 0.4, 1e-12);
}

TEST(DriftMetricsStore, SavesTheReportBesideTheTake) {
    const fsys::path folder = fs::privateTemporaryDirectory() / ("drift-" + makeUuidString());
    fsys::create_directories(folder);
    DriftMetricsStore store(kSession, folder, 1000);
    store.recordDriftEvent(event(0.2), 5);
    store.recordCorrectionAction(
        5, DriftCorrectionAction{DriftCorrectionAction::Kind::dropFrames, 0, 3}.actionType(), 0.2, false);
    const auto path = store.saveReport(12.5);
    EXPECT_EQ(path, folder / "drift_metrics_A1B2C3D4.json");
    Json saved = json::parse(fs::readFile(path));
    EXPECT_FALSE(saved.contains("recordingEndTime"));
    EXPECT_EQ(saved["sessionId"], "A1B2C3D4-0000-4000-8000-000000000001");
    EXPECT_EQ(saved["correctionActions"][0]["actionType"], "drop_frames");
    EXPECT_EQ(saved["samples"][0]["severity"], "warning");
    const std::vector<std::string> keys = {"averageDrift", "correctionActions",  "criticalCount",
                                           "maxDrift",     "recordingStartTime", "samples",
                                           "sessionId",    "totalDuration",      "warningCount"};
    std::vector<std::string> found;
    for (auto it = saved.begin(); it != saved.end(); ++it) found.push_back(it.key());
    EXPECT_EQ(found, keys);
    // Read back as written.
    EXPECT_EQ(DriftMetricsReport::fromJson(saved).toJson(), saved);

    store.finalize(12.5);
    saved = json::parse(fs::readFile(store.saveReport(12.5)));  // the same file, replaced
    EXPECT_TRUE(json::fromIso8601(saved.value("recordingEndTime", "")));
    EXPECT_EQ(std::distance(fsys::directory_iterator(folder), fsys::directory_iterator()), 1);

    // A duration that is not a number cannot be written: no file, and the store can save again.
    fsys::remove(path);
    EXPECT_THROW(store.saveReport(std::nan("")), JsonError);
    EXPECT_FALSE(fsys::exists(path));
    EXPECT_THROW(DriftMetricsStore(kSession, folder / "missing", 10).saveReport(1), std::exception);
    fsys::remove_all(folder);
}

TEST(DriftMetricsStore, CheckAndCorrectAsksTheCallbackOfTheEventsSeverity) {
    using Kind = DriftCorrectionAction::Kind;
    DriftMonitor monitor;
    const auto at = [&](double video, double audio) {
        monitor.updateVideoTimestamp(MediaTime::fromSeconds(video, 600));
        monitor.updateAudioTimestamp(MediaTime::fromSeconds(audio, 600));
    };
    int warningCalls = 0;
    const DriftCorrectionChooser onWarning = [&](const auto&) {
        ++warningCalls;
        return DriftCorrectionAction{Kind::adjustTimestampEpoch};
    };
    const DriftCorrectionChooser onCritical = [](const auto&) {
        return DriftCorrectionAction{Kind::resynchronize};
    };
    at(1.0, 1.0);
    auto r = checkAndCorrect(monitor, 1, onWarning, onCritical);
    EXPECT_FALSE(r.event || r.action);
    at(1.2, 1.0);
    r = checkAndCorrect(monitor, 1, onWarning, onCritical);
    EXPECT_EQ(r.action->actionType(), "adjust_epoch");
    at(2.0, 1.0);
    r = checkAndCorrect(monitor, 1, onWarning, onCritical);
    EXPECT_EQ(r.action->actionType(), "resynchronize");
    r = checkAndCorrect(monitor, 1, onWarning, nullptr);  // critical, no chooser: the event only
    EXPECT_TRUE(r.event);
    EXPECT_FALSE(r.action);
    EXPECT_EQ(warningCalls, 1);
    const std::pair<DriftCorrectionAction, const char*> texts[] = {
        {{Kind::insertSilence, 0.5}, "insert_silence"},
        {{Kind::dropFrames, 0, 2}, "drop_frames"},
        {{Kind::adjustTimestampEpoch}, "adjust_epoch"},
        {{Kind::resynchronize}, "resynchronize"},
        {{Kind::restartAudioPipeline}, "restart_audio"}};
    for (const auto& [action, text] : texts) EXPECT_EQ(action.actionType(), text);
}
