// Disk space and memory pressure on the fake platform: announcements, the low-space line, the
// critical stop request, the frame-queue trim and the sampler's life across sessions.
#include "CoordinatorResilienceFakes.h"

#include "Coordinator/MonitoredDiskSpace.h"
#include "Utilities/Storage/DiskSpaceMonitor.h"

namespace doziv::test {
namespace {

using State = RecordingSessionState;
using Level = RecordingCoordinator::DiskSpace::Level;
using namespace std::chrono_literals;

constexpr uint64_t GiB = 1ULL << 30;

class CoordinatorPressureTest : public ResilienceFixture {
public:
    std::vector<std::string> lowDiskLines() {
        std::vector<std::string> lines;
        for (const auto& e : coordinator->status().errors)
            if (e.rfind("Low disk space: ", 0) == 0) lines.push_back(e);
        return lines;
    }
    void queueFrames(int n) {
        for (int i = 0; i < n; ++i) {
            auto frame = VideoFrame::make(PixelFormat::BGRA, 8, 8);
            coordinator->pipeline().holdPendingFrameForTesting({frame, MediaTime(i, 30)});
        }
    }
};

TEST_F(CoordinatorPressureTest, MinutesRemainingFollowTheVideoRate) {
    auto c = makeWatchedCoordinator();
    EXPECT_EQ(c->resilience().estimatedMinutesRemaining(3 * GiB), std::nullopt);  // no configuration
    struct Case {
        int64_t bitRate;
        uint64_t available;
        int64_t minutes;
    };
    for (auto test : {Case{20'000'000, 3 * GiB, 19}, Case{0, 1 * GiB, 1006}, Case{20'000'000, 0, 0}}) {
        auto config = configuration();
        config.videoBitRate = test.bitRate;
        c->beginTakeForTesting(config);
        EXPECT_EQ(c->resilience().estimatedMinutesRemaining(test.available), test.minutes)
            << test.bitRate << " " << test.available;
    }
}

TEST_F(CoordinatorPressureTest, AnnouncementNeedsALiveSessionAndANewLevel) {
    struct Case {
        Level level;
        State state;
        bool already;
        bool announce;
    };
    for (auto test : {Case{Level::warning, State::recording, false, true},
                      Case{Level::critical, State::paused, false, true},
                      Case{Level::warning, State::recording, true, false},
                      Case{Level::ok, State::recording, false, false},
                      Case{Level::critical, State::starting, false, false},
                      Case{Level::critical, State::stopping, false, false}}) {
        EXPECT_EQ(ResilienceMonitors::shouldAnnounceDiskWarning(test.level, test.state, test.already),
                  test.announce)
            << static_cast<int>(test.level) << " " << rawValue(test.state);
    }
}

TEST_F(CoordinatorPressureTest, LowSpaceIsAnnouncedOnceAndKeepsOneCurrentLine) {
    auto c = makeWatchedCoordinator();
    c->performStartRecording(configuration());
    c->resilience().handleDiskSpaceWarning(Level::warning, 4 * GiB);
    c->resilience().handleDiskSpaceWarning(Level::warning, 3 * GiB);
    c->resilience().handleDiskSpaceWarning(Level::warning, 3 * GiB);
    auto low = eventsOf<RecordingSessionEvent::DiskSpaceLow>();
    ASSERT_EQ(low.size(), 1u);
    EXPECT_DOUBLE_EQ(low[0].availableGB, 4.0);
    EXPECT_TRUE(low[0].minutesRemaining);
    // One line with the latest figure, not one per report.
    EXPECT_EQ(lowDiskLines(), std::vector<std::string>{"Low disk space: 3.0 GB available"});
    EXPECT_EQ(errorCount(), 0u);
    EXPECT_EQ(count("diskSpaceCriticalStopRequested"), 0);
}

TEST_F(CoordinatorPressureTest, CriticalSpaceRequestsOneStopAndReportsEveryTime) {
    auto c = makeWatchedCoordinator();
    c->performStartRecording(configuration());
    c->resilience().handleDiskSpaceWarning(Level::warning, 4 * GiB);
    c->resilience().handleDiskSpaceWarning(Level::critical, GiB + GiB / 2);
    c->resilience().handleDiskSpaceWarning(Level::insufficient, GiB / 2);
    EXPECT_EQ(eventsOf<RecordingSessionEvent::DiskSpaceLow>().size(), 3u);  // each level once
    auto stops = eventsOf<RecordingSessionEvent::DiskSpaceCriticalStopRequested>();
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_DOUBLE_EQ(stops[0].availableGB, 1.5);
    EXPECT_EQ(errorCodes(), (std::vector<RecordingErrorCode>{RecordingErrorCode::diskSpaceCritical,
                                                             RecordingErrorCode::diskSpaceCritical}));
    EXPECT_TRUE(logged("[Coordinator] 🛑 Critical disk space (1.5 GB) - requesting graceful auto-stop"));
    // The coordinator stops nothing itself.
    EXPECT_EQ(c->sessionState(), State::recording);

    // A new session may ask again.
    stopWithFrames();
    c->performStartRecording(configuration("second.mp4"));
    c->resilience().handleDiskSpaceWarning(Level::critical, GiB + GiB / 2);
    EXPECT_EQ(eventsOf<RecordingSessionEvent::DiskSpaceCriticalStopRequested>().size(), 2u);
}

TEST_F(CoordinatorPressureTest, TheAutoStopSwitchOnlyTurnsOffForBooleanFalse) {
    struct Case {
        std::optional<UserDefaults::Value> stored;
        bool requested;
    };
    for (const auto& test :
         {Case{std::nullopt, true}, Case{UserDefaults::Value(false), false},
          Case{UserDefaults::Value("false"), true}, Case{UserDefaults::Value(true), true}}) {
        SCOPED_TRACE(test.stored ? test.stored->dump() : "absent");
        static int take = 0;
        if (test.stored)
            defaults->set("autoStopOnCriticalDisk", *test.stored);
        else
            defaults->remove("autoStopOnCriticalDisk");
        auto c = makeWatchedCoordinator();
        c->performStartRecording(configuration("take-" + std::to_string(++take) + ".mp4"));
        c->resilience().handleDiskSpaceWarning(Level::critical, GiB + GiB / 2);
        c->resilience().handleDiskSpaceWarning(Level::critical, GiB + GiB / 2);
        EXPECT_EQ(count("diskSpaceCriticalStopRequested"), test.requested ? 1 : 0);
        EXPECT_EQ(errorCodes().size(), 2u);
        stopWithFrames();
        coordinator.reset();
        std::lock_guard guard(eventLock);
        events.clear();
        typed.clear();
        errors.clear();
    }
}

TEST_F(CoordinatorPressureTest, SpaceReportedBeforeTheSessionRecordsIsAnnouncedLater) {
    auto c = makeWatchedCoordinator();
    c->resilience().handleDiskSpaceWarning(Level::critical, GiB + GiB / 2);
    EXPECT_EQ(lowDiskLines().size(), 1u);
    EXPECT_EQ(errorCodes().size(), 1u);
    EXPECT_EQ(count("diskSpaceLow"), 0);
    EXPECT_EQ(count("diskSpaceCriticalStopRequested"), 0);
    c->performStartRecording(configuration());
    c->resilience().handleDiskSpaceWarning(Level::critical, GiB + GiB / 2);
    EXPECT_EQ(count("diskSpaceLow"), 1);
    EXPECT_EQ(count("diskSpaceCriticalStopRequested"), 1);
}

TEST_F(CoordinatorPressureTest, TheFreeSpaceMonitorsReportsReachTheSession) {
    // The real free-space monitor, with its reader and its timer in the test's hands.
    std::atomic<uint64_t> available{100 * GiB};
    std::mutex tickLock;
    std::function<void()> tick;
    std::weak_ptr<int> ticking;
    auto monitor = std::make_shared<DiskSpaceMonitor>(
        5, 2, 1,
        [&](const DiskSpaceMonitor::URL&) {
            return std::optional(DiskSpaceMonitor::DiskSpaceInfo::make(200 * GiB, available.load()));
        },
        [&](SerialQueue&, double, std::function<void()> handler) {
            std::lock_guard guard(tickLock);
            tick = std::move(handler);
            auto token = std::make_shared<int>(0);
            ticking = token;
            return std::shared_ptr<void>(token);
        });
    RunLoop loop;
    loop.installAsMain();
    auto c = makeWatchedCoordinator(std::make_shared<MonitoredDiskSpace>(monitor));
    auto config = configuration();
    c->performStartRecording(config);
    ASSERT_FALSE(ticking.expired());

    available = 3 * GiB;
    tick();
    EXPECT_TRUE(loop.runUntil([&] { return count("diskSpaceLow") == 1; }, 10s));
    available = GiB + GiB / 2;
    tick();
    EXPECT_TRUE(loop.runUntil([&] { return count("diskSpaceCriticalStopRequested") == 1; }, 10s));
    EXPECT_EQ(errorCodes(), std::vector<RecordingErrorCode>{RecordingErrorCode::diskSpaceCritical});
    EXPECT_EQ(lowDiskLines(), std::vector<std::string>{"Low disk space: 1.5 GB available"});

    // The application's answer: stop. The watch ends with the session.
    EXPECT_EQ(stopWithFrames(), config.outputURL);
    EXPECT_TRUE(ticking.expired());
}

TEST_F(CoordinatorPressureTest, MemoryPressureKeepsTheTwoNewestFramesAndReportsOnce) {
    auto c = makeWatchedCoordinator();
    c->performStartRecording(configuration());
    int64_t droppedBefore = c->pipeline().counters().droppedFrames;
    queueFrames(5);
    c->resilience().handleMemoryPressure(ResilienceMonitors::MemoryPressureLevel::warning);
    {
        auto times = c->pipeline().pendingFrameTimes();
        ASSERT_EQ(times.size(), 2u);
        EXPECT_EQ(times[0], MediaTime(3, 30));
        EXPECT_EQ(times[1], MediaTime(4, 30));
    }
    EXPECT_EQ(c->pipeline().counters().droppedFrames - droppedBefore, 3);
    EXPECT_TRUE(logged("[Coordinator] ✅ Reduced frame queue from 5 to 2 frames due to memory pressure"));
    queueFrames(3);
    c->resilience().handleMemoryPressure(ResilienceMonitors::MemoryPressureLevel::warning);
    auto errors = c->status().errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         "Low memory pressure - reduced frame buffer (dropped 3 frames)"),
              1);
    EXPECT_EQ(count("warning"), 0);

    // Critical warns even with nothing to trim.
    c->resilience().handleMemoryPressure(ResilienceMonitors::MemoryPressureLevel::critical);
    auto warnings = eventsOf<RecordingSessionEvent::Warning>();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "Critical memory pressure detected - frame buffer reduced");
}

TEST_F(CoordinatorPressureTest, MemoryPressureOutsideASessionIsIgnored) {
    auto c = makeWatchedCoordinator();
    queueFrames(5);
    c->resilience().handleMemoryPressure(ResilienceMonitors::MemoryPressureLevel::critical);
    EXPECT_TRUE(logged("[Coordinator] Memory pressure detected but not recording, ignoring"));
    EXPECT_EQ(c->pipeline().pendingFrameCount(), 5u);
}

TEST_F(CoordinatorPressureTest, ReadingsAreActedOnTenSecondsApartAndFailedOnesOnlyInLowPower) {
    auto c = makeWatchedCoordinator();
    c->performStartRecording(configuration());
    const std::string line = "[Coordinator] ⚠️ Memory pressure detected: ";
    clock->advance(11s);
    c->resilience().checkSystemMemory(2);
    EXPECT_EQ(loggedCount(line + "warning"), 1);
    clock->advance(5s);
    c->resilience().checkSystemMemory(2);  // too soon
    EXPECT_EQ(loggedCount(line + "warning"), 1);
    clock->advance(5s);
    c->resilience().checkSystemMemory(4);
    EXPECT_EQ(loggedCount(line + "critical"), 1);
    clock->advance(20s);
    c->resilience().checkSystemMemory(1);  // normal
    c->resilience().checkSystemMemory(3);  // not a level
    c->resilience().checkSystemMemory(std::nullopt);
    EXPECT_EQ(loggedCount(line), 2);
    power->setLowPowerModeEnabled(true);
    c->resilience().checkSystemMemory(std::nullopt);
    EXPECT_EQ(loggedCount(line + "warning"), 2);
}

TEST_F(CoordinatorPressureTest, OneMonitorSamplesEverySessionAndRestsBetweenThem) {
    auto c = makeWatchedCoordinator();
    EXPECT_EQ(memory->starts, 0);
    c->performStartRecording(configuration());
    EXPECT_EQ(memory->starts, 1);
    EXPECT_DOUBLE_EQ(memory->lastInterval, 5.0);
    clock->advance(11s);
    memory->setReading(MemoryPressureMonitor::Level::warning);
    queueFrames(4);
    EXPECT_TRUE(memory->fireTick());
    EXPECT_EQ(c->pipeline().counters().droppedFrames, 2);
    stopWithFrames();
    // The session's clean-up ends the sampling at once.
    EXPECT_FALSE(memory->fireTick());

    c->performStartRecording(configuration("second.mp4"));
    EXPECT_EQ(c->environment().memoryPressureMonitor, memory);
    EXPECT_EQ(memory->starts, 2);
    clock->advance(11s);
    queueFrames(3);
    EXPECT_TRUE(memory->fireTick());
    EXPECT_EQ(c->pipeline().counters().droppedFrames, 1);
}

}  // namespace
}  // namespace doziv::test
