// The recorder's clock, capture description, copies, flushes and adoption.
#include "RecorderFixture.h"
#include "support/TemporaryFolder.h"

#include "Utilities/Log.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <limits>
#include <mutex>
#include <thread>

namespace doziv::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST_F(RecorderTest, StampsCorrectLatencyByAtMostThreeSecondsAndNeverAcrossAResume) {
    struct Case {
        const char* name;
        double clock;
        double latency;
        double pauseEndAt;  // negative: no pause
        double expected;
    };
    const Case cases[] = {
        {"zero latency", 12, 0, -1, 12},
        {"negative latency", 12, -2, -1, 12},
        {"not a number", 12, kNaN, -1, 12},
        {"infinite", 12, kInf, -1, 12},
        {"ten seconds back is three", 12, 10, -1, 9},
        {"small latency", 12, 0.25, -1, 11.75},
        {"below zero becomes zero", 1, 2, -1, 0},
        {"pulled back to the resume", 12, 2.5, 10, 10},
        {"exactly at the resume", 12, 2, 10, 10},
        {"after the resume", 12, 1, 10, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = makeRecorder();
        if (c.pauseEndAt >= 0) {
            at(c.pauseEndAt - 1);
            recorder->recordPauseStart();
            at(c.pauseEndAt);
            recorder->recordPauseEnd();
        }
        at(c.clock);
        const auto t = recorder->recordClick({100, 100}, c.latency);
        ASSERT_TRUE(t);
        EXPECT_DOUBLE_EQ(*t, c.expected);
    }
}

TEST_F(RecorderTest, WhilePausedTheFrozenTimeIsTheBaseAndClicksAreDropped) {
    at(4);
    recorder->recordPauseStart();
    at(9);
    EXPECT_DOUBLE_EQ(recorder->currentTimelineTime(), 4);
    EXPECT_FALSE(recorder->recordClick({10, 10}, 0));
    // Step-mark undo and rewind cuts carry the frozen time.
    recorder->recordHoldStart({10, 10});
    EXPECT_DOUBLE_EQ(eventsOf(Type::holdStart).at(0).t, 4);
    recorder->recordPauseStart();  // a second start does nothing
    EXPECT_EQ(eventsOf(Type::pauseStart).size(), 1u);
    at(3);  // a clock behind the frozen time: the pause ends at the frozen time
    recorder->recordPauseEnd();
    EXPECT_DOUBLE_EQ(eventsOf(Type::pauseEnd).at(0).t, 4);
    recorder->recordPauseEnd();  // not paused: nothing
    EXPECT_EQ(eventsOf(Type::pauseEnd).size(), 1u);
}

TEST_F(RecorderTest, EvenPixelAlignRoundsEachCoordinateDownToEven) {
    const std::pair<Point, Point> cases[] = {{{3, 5}, {2, 4}},
                                             {{-1, 0.5}, {-2, 0}},
                                             {{101.7, 55.2}, {100, 54}},
                                             {{-0.5, 3}, {-2, 2}},
                                             {{4, 4}, {4, 4}}};
    for (const auto& [in, out] : cases) {
        const Point p = ZoomTimelineRuvozodu::evenPixelAlign(in);
        EXPECT_EQ(p.x, out.x);
        EXPECT_EQ(p.y, out.y);
    }
}

TEST_F(RecorderTest, CaptureDescriptionFollowsStudioModeAndTheCaptureMode) {
    using Mode = ZoomCaptureInfo::CaptureMode;
    struct Case {
        const char* name;
        bool studio;
        CaptureMode mode;
        bool sourceRect;
        std::optional<Mode> expected;
    };
    const Case cases[] = {
        {"not studio", false, CaptureMode::screen, false, std::nullopt},
        {"display", true, CaptureMode::screen, false, Mode::display},
        {"display with a source rect is a region", true, CaptureMode::screen, true, Mode::region},
        {"window stays window with a source rect", true, CaptureMode::window, true, Mode::window},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingConfiguration configuration;
        configuration.studioMode = c.studio;
        configuration.mode = c.mode;
        configuration.videoWidth = 1280;
        configuration.videoHeight = 720;
        if (c.sourceRect) configuration.sourceRect = Rect(100, 50, 640, 360);
        const auto info = ZoomTimelineRuvozodu::makeCaptureInfo(configuration, 7, 2.0);
        ASSERT_EQ(info.has_value(), c.expected.has_value());
        if (!info) continue;
        EXPECT_EQ(info->mode, *c.expected);
        EXPECT_EQ(info->displayID, 7u);
        EXPECT_EQ(info->masterRect, (ZoomPixelRect{0, 0, 1280, 720}));
        EXPECT_EQ(info->coordinateSpace, "displayTopLeftEvenPixels");
        EXPECT_EQ(info->displayBackingScale, 2.0);
    }
    RecordingConfiguration configuration;
    configuration.studioMode = true;
    configuration.displayID = 3;
    EXPECT_EQ(ZoomTimelineRuvozodu::makeCaptureInfo(configuration, 7, 0.0)->displayBackingScale,
              std::nullopt);
    EXPECT_EQ(ZoomTimelineRuvozodu::makeCaptureInfo(configuration, 7, std::nullopt)->displayID, 3u);
}

TEST_F(RecorderTest, ClockRebaseIsOffOnlyForAStoredFalse) {
    EXPECT_FALSE(ZoomTimelineRuvozodu::isClockRebaseEnabled(Json(false)));
    EXPECT_TRUE(ZoomTimelineRuvozodu::isClockRebaseEnabled(Json(true)));
    EXPECT_TRUE(ZoomTimelineRuvozodu::isClockRebaseEnabled(Json("false")));
    EXPECT_TRUE(ZoomTimelineRuvozodu::isClockRebaseEnabled(std::nullopt));
}

TEST_F(RecorderTest, EventsAfterTheClockIsGoneAreDroppedNotStampedAtZero) {
    at(5);
    recorder->recordClick({10, 10}, 0);
    clockGone();
    EXPECT_FALSE(recorder->recordClick({20, 20}, 0));
    recorder->recordScroll({20, 20});
    recorder->recordKeystroke(std::nullopt, false);
    EXPECT_FALSE(recorder->recordStepMark({1, 1}, 0, std::nullopt, std::nullopt));
    EXPECT_FALSE(recorder->recordRetakeMark());
    const auto all = events();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_DOUBLE_EQ(all[0].t, 5);
}

TEST_F(RecorderTest, WindowCapturesDropPointerEventsButKeepRetakeMarks) {
    recorder = makeRecorder(ZoomCaptureInfo::CaptureMode::window);
    at(2);
    EXPECT_FALSE(recorder->recordClick({1, 1}, 0));
    recorder->recordKeystroke(std::nullopt, false);
    EXPECT_FALSE(recorder->recordStepMark({1, 1}, 0, std::nullopt, std::nullopt));
    EXPECT_FALSE(recorder->recordAgentPin({1, 1}, std::nullopt));
    EXPECT_FALSE(recorder->supportsCursorRerender());
    EXPECT_TRUE(recorder->recordRetakeMark());
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].type, Type::retakeMark);
}

class FlushTest : public RecorderTest {
protected:
    TemporaryFolder folder{std::filesystem::temp_directory_path(), "doziv-interaction-flush-"};
    std::filesystem::path video() const { return folder.path() / "take.mp4"; }
    std::filesystem::path sidecar() const { return folder.path() / "take.doziv-zoom.json"; }
};

TEST_F(FlushTest, CrashFlushWritesOnlyWhenSomethingChangedAndRetriesAfterAFailure) {
    int writes = 0;
    bool fail = false;
    recorder->setCrashWriter([&](const ZoomTimelineDocument& document, const std::filesystem::path& path) {
        if (fail) throw std::runtime_error("disk unplugged");
        ++writes;
        document.writeCrashFlush(path);
    });
    std::vector<std::string> lines;
    setLogSink([&](const LogRecord& record) {
        if (record.level() >= LogLevel::warning) lines.emplace_back(record.line());
    });
    at(1);
    recorder->recordClick({10, 10}, 0);
    EXPECT_EQ(recorder->flushSnapshot(video(), std::nullopt), sidecar());
    EXPECT_EQ(recorder->flushSnapshot(video(), std::nullopt), sidecar());
    EXPECT_EQ(writes, 1);

    recorder->recordClick({12, 10}, 0);
    fail = true;
    EXPECT_EQ(recorder->flushSnapshot(video(), std::nullopt), std::nullopt);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Periodic sidecar flush failed (final flush at stop is authoritative): "),
              std::string::npos);
    fail = false;
    EXPECT_EQ(recorder->flushSnapshot(video(), std::nullopt), sidecar());
    EXPECT_EQ(writes, 2);
    setLogSink(nullptr);

    const auto written = ZoomTimelineDocument::load(sidecar());
    ASSERT_EQ(written.timeline.events.size(), 2u);
    EXPECT_EQ(written.timeline.events[1].x, 12);
}

TEST_F(FlushTest, IncrementalCrashCopiesMatchTheDocumentAfterInPlaceEditsAndRemovals) {
    recorder->setOverlayChannelsEnabled(true);
    at(0.5);
    // More than two slices of the lock's copy, so the first flush takes several holds of it.
    for (size_t i = 0; i < 2 * ZoomTimelineRuvozodu::crashCopySlice + 5; ++i) recorder->recordScroll({2, 2});
    at(1);
    for (int i = 0; i < 20; ++i) {
        at(1 + i * 0.1);
        recorder->recordClick({double(i * 10), 10}, 0);
    }
    ASSERT_TRUE(recorder->flushSnapshot(video(), std::nullopt));
    // An edit in the middle, a label filled in place and a removal: the next copy must see all three.
    ZoomStepCaptureContext editor;
    editor.windowTitle = "Editor";
    recorder->attachContextToClickAt(editor, 1.5);
    ASSERT_GT(recorder->eventCount(), 2 * ZoomTimelineRuvozodu::crashCopySlice);
    at(10);
    recorder->recordKeystroke(std::nullopt, false);
    at(10.02);
    recorder->recordKeystroke("h", false);
    ASSERT_TRUE(recorder->recordRewindCut(3, 4));
    ASSERT_TRUE(recorder->undoLastRewindCut());
    ASSERT_TRUE(recorder->flushSnapshot(video(), std::nullopt));
    const auto written = ZoomTimelineDocument::load(sidecar());
    EXPECT_EQ(written.timeline.events, recorder->snapshot().timeline.events);
}

TEST_F(FlushTest, ACrashFlushStillWritingAtStopCannotOverwriteTheFinalSidecar) {
    std::mutex m;
    std::condition_variable cv;
    bool writing = false, release = false;
    recorder->setCrashWriter([&](const ZoomTimelineDocument& document, const std::filesystem::path& path) {
        {
            std::unique_lock lock(m);
            writing = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        }
        document.writeCrashFlush(path);
    });
    at(1);
    recorder->recordClick({10, 10}, 0);
    std::thread periodic([&] { recorder->flushSnapshot(video(), std::nullopt); });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return writing; });
    }
    recorder->recordClick({20, 20}, 0);
    std::atomic<bool> begun = false;
    std::thread stop([&] {
        recorder->beginFinalFlush();
        begun = true;
    });
    // The final flush waits for the slow writer before it takes its copy.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(begun.load());
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    periodic.join();
    stop.join();
    recorder->flush(video());
    // Crash flushes are refused from now on, so the authoritative file stays.
    recorder->recordClick({30, 30}, 0);
    EXPECT_EQ(recorder->flushSnapshot(video(), std::nullopt), std::nullopt);
    EXPECT_EQ(ZoomTimelineDocument::load(sidecar()).timeline.events.size(), 2u);
}

TEST_F(FlushTest, AVideoInsideAManagedProjectIsOnlyFlushedAgainstItsReference) {
    const auto project =
        RecordingProjectStorage::reserve(folder.path(), "Recording", std::chrono::system_clock::now());
    at(1);
    recorder->recordClick({10, 10}, 0);
    setLogSink([](const LogRecord&) {});
    EXPECT_EQ(recorder->flushSnapshot(project.masterURL(), std::nullopt), std::nullopt);
    setLogSink(nullptr);
    const auto reference = RecordingProjectStorage::Reference::from(project);
    const auto written = recorder->flushSnapshot(project.masterURL(), reference);
    ASSERT_TRUE(written);
    EXPECT_TRUE(std::filesystem::exists(*written));
}

TEST_F(RecorderTest, AdoptingTheFinalDocumentEndsPauseAndHoldAndRecountsMarks) {
    at(1);
    recorder->recordStepMark({10, 10}, 0, std::nullopt, std::nullopt);
    recorder->recordHoldStart({10, 10});
    recorder->recordPauseStart();
    auto document = recorder->snapshot();
    document.timeline.events.push_back(ZoomTimelineEvent::make(2, Type::stepMark, 4, 4));
    recorder->adoptFinalizedDocument(document);
    EXPECT_EQ(recorder->pendingStepMarkCount(), 2);
    at(3);
    recorder->recordPauseEnd();  // not paused any more: ignored
    EXPECT_TRUE(eventsOf(Type::pauseEnd).empty());
    recorder->closeOpenHoldIfNeeded();  // no hold open any more
    EXPECT_EQ(eventsOf(Type::holdEnd).size(), 0u);
    EXPECT_TRUE(recorder->recordClick({1, 1}, 0));
}

}  // namespace
}  // namespace doziv::test
