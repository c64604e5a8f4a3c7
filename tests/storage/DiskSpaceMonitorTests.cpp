#include "Models/FileSizeEstimator.h"
#include "Utilities/MainThread.h"
#include "Utilities/Storage/DiskSpaceMonitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>

namespace doziv::test {
namespace {

using Level = DiskSpaceMonitor::SpaceWarningLevel;
constexpr uint64_t GB = 1ull << 30;

struct FakeSpace {
    std::atomic<uint64_t> available{10 * GB};
    std::atomic<bool> fails{false};
    DiskSpaceMonitor::SpaceReader reader() {
        return [this](const DiskSpaceMonitor::URL&) -> std::optional<DiskSpaceMonitor::DiskSpaceInfo> {
            if (fails) return std::nullopt;
            return DiskSpaceMonitor::DiskSpaceInfo::make(100 * GB, available);
        };
    }
};

// Timers the test fires by hand.
struct ManualTimers {
    std::mutex mutex;
    std::vector<std::pair<double, std::weak_ptr<std::function<void()>>>> timers;
    DiskSpaceMonitor::TimerFactory factory() {
        return [this](SerialQueue&, double interval, std::function<void()> handler) -> std::shared_ptr<void> {
            auto shared = std::make_shared<std::function<void()>>(std::move(handler));
            std::lock_guard lock(mutex);
            timers.emplace_back(interval, shared);
            return shared;
        };
    }
    int running() {
        std::lock_guard lock(mutex);
        int count = 0;
        for (auto& [interval, timer] : timers) count += timer.expired() ? 0 : 1;
        return count;
    }
    void fire() {
        std::vector<std::shared_ptr<std::function<void()>>> live;
        {
            std::lock_guard lock(mutex);
            for (auto& [interval, timer] : timers)
                if (auto t = timer.lock()) live.push_back(t);
        }
        for (auto& t : live) (*t)();
    }
};

TEST(DiskSpaceMonitorTest, LevelsAndStartMessages) {
    FakeSpace space;
    DiskSpaceMonitor monitor(5, 2, 1, space.reader());
    struct Case {
        double gb;
        Level level;
        bool canStart;
        std::string message;
    };
    const std::vector<Case> cases = {
        {6, Level::ok, true, "6.0 GB available"},
        {5, Level::ok, true, "5.0 GB available"},
        {3, Level::warning, true, "Low disk space: 3.0 GB available"},
        {1.5, Level::critical, true, "Warning: Only 1.5 GB available. Recording may stop unexpectedly."},
        {0.5, Level::insufficient, false, "Insufficient disk space. Need at least 1.0 GB, have 0.5 GB"},
    };
    for (const auto& c : cases) {
        space.available = static_cast<uint64_t>(c.gb * GB);
        auto check = monitor.canStartRecording();
        EXPECT_EQ(check.level, c.level) << c.gb;
        EXPECT_EQ(check.canStart, c.canStart) << c.gb;
        EXPECT_EQ(check.message, c.message) << c.gb;
    }
    space.fails = true;
    auto check = monitor.canStartRecording();
    EXPECT_FALSE(check.canStart);
    EXPECT_EQ(check.message, "Unable to check disk space");
}

TEST(DiskSpaceMonitorTest, InfoWithoutTotal) {
    auto info = DiskSpaceMonitor::DiskSpaceInfo::make(0, 5 * GB);
    EXPECT_EQ(info.usedBytes, 0u);
    EXPECT_EQ(info.usagePercentage(), 0);
    EXPECT_EQ(DiskSpaceMonitor::DiskSpaceInfo::make(100 * GB, 25 * GB).description(),
              "Disk Space: 25.0 GB available of 100.0 GB total (75.0% used)");
}

TEST(DiskSpaceMonitorTest, RealVolumeIsReadable) {
    DiskSpaceMonitor monitor(5, 2, 1);
    auto info = monitor.checkSpace(std::filesystem::temp_directory_path());
    ASSERT_TRUE(info);
    EXPECT_GT(info->totalBytes, 0u);
    EXPECT_FALSE(monitor.checkSpace(std::filesystem::path("/no/such/folder")));
}

TEST(DiskSpaceMonitorTest, MonitoringReportsEveryLowTickOnTheMainThreadAndKeepsOneTimer) {
    RunLoop loop;
    loop.installAsMain();
    FakeSpace space;
    ManualTimers timers;
    DiskSpaceMonitor monitor(5, 2, 1, space.reader(), timers.factory());
    std::vector<Level> levels;
    monitor.setOnSpaceWarning([&](Level level, DiskSpaceMonitor::DiskSpaceInfo) { levels.push_back(level); });

    monitor.startMonitoring(30, std::nullopt);
    monitor.startMonitoring(10, std::nullopt);
    EXPECT_EQ(timers.running(), 1);
    EXPECT_EQ(timers.timers.back().first, 10);

    timers.fire();  // 10 GB free: nothing to say
    space.available = 3 * GB;
    timers.fire();
    timers.fire();
    ASSERT_TRUE(loop.runUntil([&] { return levels.size() == 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(levels, (std::vector<Level>{Level::warning, Level::warning}));

    monitor.stopMonitoring();
    EXPECT_EQ(timers.running(), 0);
}

RecordingPreset preset(std::string id, int width, int height, uint32_t audio = 128'000) {
    RecordingPreset p;
    p.id = id;
    p.name = id;
    p.displayName = id + " preset";
    p.videoPreset.width = width;
    p.videoPreset.height = height;
    p.audioPreset.bitrate = audio;
    return p;
}

TEST(DiskSpaceMonitorTest, PresetArithmetic) {
    FakeSpace space;
    DiskSpaceMonitor monitor(5, 2, 1, space.reader());
    const auto hd = preset("hd", 1920, 1080);
    const auto total = FileSizeEstimator::totalBitrate(hd);
    ASSERT_GT(total, 0);

    // Estimated 10 GB: compare (×1.2) refuses 11 GB free, canRecord with 0.05 accepts it.
    const double duration = 10.0 * GB / (static_cast<double>(total) * 0.125);
    space.available = 11 * GB;
    auto comparison = monitor.comparePresets({hd}, duration);
    ASSERT_TRUE(comparison);
    EXPECT_FALSE(comparison->estimates[0].fits);
    EXPECT_TRUE(monitor.canRecord(hd, duration, std::nullopt, 0.05).canRecord);

    // A 59-second recording that does not fit speaks of a 0 minute recording.
    space.available = 1000;
    auto refused = monitor.canRecord(hd, 59);
    EXPECT_FALSE(refused.canRecord);
    EXPECT_NE(refused.reason->find(" MB more for 0 minute recording at hd preset."), std::string::npos)
        << *refused.reason;

    // Equal totals: the first given wins.
    space.available = 100 * GB;
    const auto twin = preset("twin", 1920, 1080);
    EXPECT_EQ(monitor.recommendedPreset(60, std::nullopt, {hd, twin})->id, "hd");
    EXPECT_EQ(monitor.recommendedPreset(60, std::nullopt, {preset("sd", 640, 480), hd})->id, "hd");
    EXPECT_EQ(monitor.estimateDurations({hd, hd}).size(), 1u);

    space.fails = true;
    EXPECT_FALSE(monitor.recommendedPreset(60, std::nullopt, {hd}));
    EXPECT_TRUE(monitor.availablePresets(60, std::nullopt, {hd}).empty());
}

// No bit rate at all must not divide by zero: no capacity is claimed.
TEST(DiskSpaceMonitorTest, ZeroBitRateClaimsNoCapacity) {
    FakeSpace space;
    DiskSpaceMonitor monitor(5, 2, 1, space.reader());
    EXPECT_EQ(monitor.estimateRecordingCapacity(0, 0), 0.0);
    EXPECT_NEAR(*monitor.estimateRecordingCapacity(8, 0), 10.0 * GB * 0.9 / 1'000'000, 1e-6);
}

TEST(DiskSpaceMonitorTest, ComparisonSummary) {
    DiskSpaceMonitor::PresetSpaceComparison comparison;
    comparison.availableSpace = 10 * GB;
    comparison.duration = 90;
    comparison.estimates = {{preset("a", 1280, 720), {}, true},
                            {preset("b", 1920, 1080), {}, true},
                            {preset("c", 3840, 2160), {}, false}};
    EXPECT_EQ(comparison.summary(), "2 of 3 presets fit within 10.0 GB for 1 minute recording");
    EXPECT_EQ(comparison.bestPreset()->id, "b");
}

TEST(FileSizeEstimatorTest, EstimatesStayInRange) {
    const auto hd = preset("hd", 1920, 1080);
    auto estimate = FileSizeEstimator::estimate(hd, 8);
    EXPECT_EQ(estimate.bytes, FileSizeEstimator::totalBitrate(hd));
    EXPECT_EQ(FileSizeEstimator::estimate(hd, 1e30).bytes, INT64_MAX);
    EXPECT_GT(FileSizeEstimator::maximumDuration(hd, 10 * GB, 0.1), 0);
}

}  // namespace
}  // namespace doziv::test
