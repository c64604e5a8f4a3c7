// Pointer, keyboard, window, mark and channel events of the recorder on a manual clock.
#include "RecorderFixture.h"

#include "Interaction/AutoPathIntentWindow.h"
#include "Interaction/ZoomCutRemap.h"

#include <cmath>
#include <limits>

namespace doziv::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(RecorderTest, DragEndsKeepTheirStartWithinTheRecordingAndAfterTheResume) {
    struct Case {
        const char* name;
        double pauseEnd;  // negative: no pause
        double end;
        double seconds;
        std::optional<double> start;  // nothing: dropped
    };
    const Case cases[] = {
        {"two seconds ending at 1.5", -1, 1.5, 2, 0},
        {"plain", -1, 5, 1, 4},
        {"within 0.05 after the resume", 5, 5.05, 1, std::nullopt},
        {"0.06 after the resume", 5, 5.06, 1, 5},
        {"negative length", -1, 5, -1, std::nullopt},
        {"length not a number", -1, 5, kNaN, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = makeRecorder();
        if (c.pauseEnd >= 0) {
            at(1);
            recorder->recordPauseStart();
            at(c.pauseEnd);
            recorder->recordPauseEnd();
        }
        at(c.end);
        const auto t = recorder->recordDragEnd({33, 33}, c.seconds, 0);
        ASSERT_EQ(t.has_value(), c.start.has_value());
        if (!t) continue;
        const auto drag = eventsOf(Type::dragEnd).at(0);
        EXPECT_NEAR(*drag.start, *c.start, 1e-9);
        EXPECT_EQ(drag.x, 32);
    }
}

TEST_F(RecorderTest, PathSamplesRunDuringHoldsAndAutoPathSamplesStartFromABaseline) {
    at(1);
    recorder->recordPathSample({10, 10});  // no hold: nothing
    recorder->recordHoldStart({10, 10});
    at(1.001);
    recorder->recordPathSample({10, 10});  // first of the hold: written at once
    at(1.05);
    recorder->recordPathSample({40, 10});  // too soon
    at(1.1);
    recorder->recordPathSample({14, 10});  // far enough in time, too close in space
    at(1.2);
    recorder->recordPathSample({40, 10});
    EXPECT_EQ(eventsOf(Type::pathSample).size(), 2u);
    EXPECT_FALSE(recorder->recordAutoPathSample({50, 50}));  // hold open
    recorder->recordHoldEnd({40, 10});

    at(2);
    EXPECT_FALSE(recorder->recordAutoPathSample({100, 100}));  // the baseline only
    at(2.05);
    EXPECT_FALSE(recorder->recordAutoPathSample({200, 100}));  // too soon
    at(2.1);
    EXPECT_FALSE(recorder->recordAutoPathSample({106, 100}));  // too close to the baseline
    at(2.2);
    EXPECT_TRUE(recorder->recordAutoPathSample({108, 100}));
    recorder->resetAutoPathBaseline();
    at(3);
    EXPECT_FALSE(recorder->recordAutoPathSample({500, 500}));
    EXPECT_EQ(eventsOf(Type::autoPathSample).size(), 1u);
}

TEST_F(RecorderTest, CursorTraceWritesChangesAtOnceAndHeartbeatsAtItsInterval) {
    recorder->recordCursorSample({1, 1}, std::nullopt, true);  // trace off
    EXPECT_TRUE(events().empty());
    recorder->setCursorTraceEnabled(true);
    using S = ZoomCursorShape;
    struct Step {
        double t;
        std::optional<S> shape;
        std::optional<bool> visible;
        bool written;
    };
    const Step steps[] = {
        {0, S::arrow, true, true},            // first visibility: a change
        {0.1, S::arrow, true, false},         // heartbeat too soon
        {0.3, S::arrow, true, true},          // heartbeat
        {0.35, S::iBeam, true, true},         // shape change
        {0.4, S::iBeam, false, true},         // hidden
        {0.5, S::arrow, false, false},        // hidden twice: dropped whatever the shape
        {0.6, S::arrow, std::nullopt, true},  // visibility unknown, shape changed
    };
    size_t count = 0;
    for (const auto& s : steps) {
        at(s.t);
        recorder->recordCursorSample({11, 21}, s.shape, s.visible);
        if (s.written) ++count;
        ASSERT_EQ(eventsOf(Type::cursorSample).size(), count) << "at " << s.t;
    }
    const auto samples = eventsOf(Type::cursorSample);
    EXPECT_EQ(samples[0].shape, S::arrow);
    EXPECT_EQ(samples[1].shape, std::nullopt);  // heartbeats carry no shape
    EXPECT_EQ(samples[2].shape, S::iBeam);
    EXPECT_EQ(samples[3].x, std::nullopt);  // hidden: no position
    EXPECT_EQ(samples[3].cursorVisible, false);
    EXPECT_EQ(samples[4].shape, S::arrow);
    EXPECT_EQ(samples[4].x, 10);
    EXPECT_EQ(samples[4].cursorVisible, std::nullopt);
    EXPECT_EQ(samples[4].cursorAnimationTime, std::nullopt);
    EXPECT_DOUBLE_EQ(*samples[0].cursorAnimationTime, 0);
    EXPECT_EQ(recorder->snapshot().schemaVersion, ZoomTimelineDocument::cursorCaptureStateSchemaVersion);
}

TEST_F(RecorderTest, KeystrokesMergeOneKeyReportedTwiceAndSecureInputNeverCarriesALabel) {
    struct Report {
        double t;
        std::optional<std::string> label;
        bool secure;
    };
    struct Case {
        const char* name;
        bool overlays;
        std::vector<Report> reports;
        std::vector<std::optional<std::string>> stored;  // labels of the stored keystrokes
    };
    const std::vector<Case> cases = {
        {"labelled 30 ms after unlabelled fills it in",
         true,
         {{1, std::nullopt, false}, {1.03, "a", false}},
         {"a"}},
        {"unlabelled 30 ms after labelled is dropped",
         true,
         {{1, "a", false}, {1.03, std::nullopt, false}},
         {"a"}},
        {"two labelled both stay", true, {{1, "a", false}, {1.03, "b", false}}, {"a", "b"}},
        {"60 ms apart both stay", true, {{1, std::nullopt, false}, {1.06, "a", false}}, {std::nullopt, "a"}},
        {"overlays off: no labels, no merging",
         false,
         {{1, "a", false}, {1.03, std::nullopt, false}},
         {std::nullopt, std::nullopt}},
        {"secure drops the label", true, {{1, "p", true}}, {std::nullopt}},
        {"a label never lands on a secure keystroke",
         true,
         {{1, "p", true}, {1.02, "q", false}},
         {std::nullopt, "q"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = makeRecorder();
        recorder->setOverlayChannelsEnabled(c.overlays);
        for (const auto& r : c.reports) {
            at(r.t);
            recorder->recordKeystroke(r.label, r.secure);
        }
        const auto keys = eventsOf(Type::keystroke);
        ASSERT_EQ(keys.size(), c.stored.size());
        for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i].label, c.stored[i]);
        EXPECT_EQ(keys[0].secure, c.reports[0].secure ? std::optional<bool>(true) : std::nullopt);
    }
}

TEST_F(RecorderTest, FocusAndAppSwitchesFromBeforeTheResumeAreDroppedOrMovedToIt) {
    at(2);
    recorder->recordPauseStart();
    at(5);
    recorder->recordPauseEnd();
    at(6);
    const Rect field(10, 20, 300, 40);
    recorder->recordFocusObservation(field, std::nullopt, 4.0);  // before the resume: dropped
    recorder->recordAppSwitch(field, Rect(0, 0, 50, 50), 4.0);   // moved to the resume
    recorder->recordFocusObservation(std::nullopt, ZoomFocusObservation{"t1", false}, std::nullopt);  // bare
    recorder->recordFocusObservation(std::nullopt, ZoomFocusObservation{"t1", true}, -3.0);  // at 0: dropped
    recorder->recordFocusObservation(std::nullopt, ZoomFocusObservation{"t1", true}, std::nullopt);
    recorder->recordFocusObservation(Rect(0, 0, 0, 10), std::nullopt, std::nullopt);  // empty rectangle
    recorder->recordMenuRegion(Rect(0, 0, kNaN, 10));
    recorder->recordMenuRegion(Rect(1, 2, 3, 4));
    const auto focus = eventsOf(Type::focusRegion);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_DOUBLE_EQ(focus[0].t, 6);
    EXPECT_EQ(focus[0].x, std::nullopt);
    EXPECT_TRUE(focus[0].focusObservation->isInvalidated);
    const auto switches = eventsOf(Type::appSwitch);
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_DOUBLE_EQ(switches[0].t, 5);
    EXPECT_EQ(switches[0].w, 300);
    EXPECT_EQ(*switches[0].appSwitchActivationRect, (ZoomPixelRect{0, 0, 50, 50}));
    EXPECT_EQ(eventsOf(Type::menuRegion).size(), 1u);
}

TEST_F(RecorderTest, StepMarksNumberPendingMarksAndKeepOrdinalsAcrossUndo) {
    at(1);
    const auto first = recorder->recordStepMark({101.7, 55.2}, 0, std::nullopt, std::nullopt);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->number, 1);
    EXPECT_EQ(first->eventOrdinal, 0);
    EXPECT_EQ(first->recordingID, recorder->recordingId());
    at(2);
    EXPECT_EQ(recorder->recordStepMark({0, 0}, 0, std::nullopt, std::nullopt)->number, 2);
    EXPECT_EQ(recorder->undoLastStepMark(), 2);
    const auto third = recorder->recordStepMark({0, 0}, 0, std::nullopt, std::nullopt);
    EXPECT_EQ(third->number, 2);
    EXPECT_EQ(third->eventOrdinal, 2);
    EXPECT_EQ(recorder->undoLastStepMark(), 2);
    EXPECT_EQ(recorder->undoLastStepMark(), 1);
    EXPECT_EQ(recorder->undoLastStepMark(), std::nullopt);
    EXPECT_EQ(recorder->pendingStepMarkCount(), 0);
    const auto marks = eventsOf(Type::stepMark);
    EXPECT_EQ(marks[0].x, 100);
    EXPECT_EQ(marks[0].y, 54);

    // Agent pins count the same way and take no latency correction.
    at(3);
    EXPECT_EQ(recorder->recordAgentPin({3, 3}, std::nullopt)->number, 1);
    EXPECT_EQ(recorder->undoLastAgentPin(), 1);
    EXPECT_EQ(recorder->undoLastAgentPin(), std::nullopt);
}

TEST_F(RecorderTest, ContextIsStoredWhenItHasTextAndMergedLaterWithoutOverwriting) {
    at(1);
    ZoomStepCaptureContext frameOnly;
    frameOnly.axX = 1;
    frameOnly.axY = 2;
    frameOnly.axW = 3;
    frameOnly.axH = 4;
    EXPECT_TRUE(frameOnly.isEmpty());
    ZoomStepCaptureContext emptyTitle;
    emptyTitle.windowTitle = "";
    EXPECT_FALSE(emptyTitle.isEmpty());
    const auto mark = recorder->recordStepMark({0, 0}, 0, frameOnly, std::nullopt);
    EXPECT_FALSE(eventsOf(Type::stepMark)[0].context.has_value());  // frames only: not stored at placing

    recorder->attachContext(frameOnly, *mark);  // merged when attached later
    EXPECT_EQ(eventsOf(Type::stepMark)[0].context->axW, 3);

    ZoomStepCaptureContext labelled;
    labelled.axLabel = "Save";
    labelled.axRole = "AXButton";
    recorder->attachContext(labelled, *mark);
    ZoomStepCaptureContext other;
    other.axLabel = "Cancel";
    other.pageURL = "https://example.org";
    recorder->attachContextToStepMarkAt(other, mark->eventTime);
    const auto context = *eventsOf(Type::stepMark)[0].context;
    EXPECT_EQ(context.axLabel, "Save");  // earlier context wins
    EXPECT_EQ(context.pageURL, "https://example.org");

    ZoomStepCaptureContext onlyAxY;
    onlyAxY.axY = 9;
    onlyAxY.axLabel.reset();
    const auto before = recorder->mutationCount();
    recorder->attachContextToStepMarkAt(onlyAxY, mark->eventTime);  // nothing to attach
    auto foreign = *mark;
    foreign.recordingID = "another recording";
    recorder->attachContext(labelled, foreign);
    auto moved = *mark;
    moved.eventTime += 1;
    recorder->attachContext(other, moved);
    EXPECT_EQ(recorder->mutationCount(), before);
}

TEST_F(RecorderTest, RewindCutsKeepTheirBoundsAndLeaveASecond) {
    struct Case {
        const char* name;
        double now;
        double start;
        double end;
        bool accepted;
    };
    const Case cases[] = {
        {"0.19 s is too short", 5, 1, 1.19, false},
        {"start after end", 5, 2, 1, false},
        {"negative start", 5, -0.5, 1, false},
        {"end not finite", 5, 1, kNaN, false},
        {"0.6 of 1.5 leaves 0.9", 1.5, 0.9, 1.5, false},
        {"0.5 of 1.5 leaves exactly 1.0", 1.5, 1.0, 1.5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = makeRecorder();
        at(c.now);
        EXPECT_EQ(recorder->recordRewindCut(c.start, c.end), c.accepted);
        EXPECT_EQ(recorder->hasRewindCuts(), c.accepted);
    }
    recorder = makeRecorder();
    at(10);
    EXPECT_FALSE(recorder->recordRewindCutLasting(10));  // would leave nothing
    EXPECT_FALSE(recorder->recordRewindCutLasting(0));
    EXPECT_FALSE(recorder->recordRewindCutLasting(kNaN));
    EXPECT_TRUE(recorder->recordRewindCut(2, 4));
    EXPECT_TRUE(recorder->recordRewindCut(3, 5));
    EXPECT_TRUE(recorder->recordRewindCut(8, 12));  // beyond now: clipped in the pending spans
    using Spans = std::vector<std::pair<double, double>>;
    EXPECT_EQ(recorder->pendingRewindCutSpans(), (Spans{{2, 5}, {8, 10}}));
    const auto afterUndo = recorder->pendingRewindCutSpansAfterUndo();
    EXPECT_EQ(afterUndo, (Spans{{2, 5}}));
    EXPECT_EQ(recorder->pendingRewindCutSpans(), (Spans{{2, 5}, {8, 10}}));  // the question changed nothing
    EXPECT_TRUE(recorder->undoLastRewindCut());
    EXPECT_EQ(recorder->pendingRewindCutSpans(), afterUndo);
}

TEST(ZoomCutRemapTest, NormalizesClipsJoinsAndDropsShortRanges) {
    using Spans = std::vector<std::pair<double, double>>;
    EXPECT_EQ(ZoomCutRemap::normalized({{1, 2}}, 0), Spans{});
    EXPECT_EQ(ZoomCutRemap::normalized({{3, 4}, {-1, 0.5}, {3.5, 6}, {8, 8.1}, {7, 12}}, 10),
              (Spans{{0, 0.5}, {3, 6}, {7, 10}}));
    EXPECT_EQ(ZoomCutRemap::normalized({{1, 1.1}, {1.1, 1.25}}, 10), (Spans{{1, 1.25}}));  // touching joins
}

TEST(AutoPathIntentWindowTest, OpensExtendsAndCapsMotionAtFourPointTwoSeconds) {
    AutoPathIntentWindow window;
    EXPECT_TRUE(window.openOrExtend(10));
    EXPECT_EQ(window.closesAt(), 11.2);
    EXPECT_EQ(window.timesOpened(), 1);
    EXPECT_FALSE(window.openOrExtend(11));
    EXPECT_DOUBLE_EQ(*window.closesAt(), 12.2);
    EXPECT_TRUE(window.openOrExtend(12.2));
    EXPECT_EQ(window.timesOpened(), 2);

    AutoPathIntentWindow motion;
    motion.openOrExtend(10);
    EXPECT_TRUE(motion.extendForMotion(11));
    EXPECT_DOUBLE_EQ(*motion.closesAt(), 12.2);
    EXPECT_TRUE(motion.extendForMotion(14));
    EXPECT_DOUBLE_EQ(*motion.closesAt(), 14.2);
    EXPECT_FALSE(motion.extendForMotion(14.1));
    EXPECT_FALSE(motion.isOpen(14.2));  // exactly at the deadline: closed
    EXPECT_FALSE(motion.closesAt());
    EXPECT_FALSE(motion.extendForMotion(14.3));
    EXPECT_FALSE(motion.extendIfOpen(14.3));
}

TEST_F(RecorderTest, CameraGeometryIsRateLimitedWithOnePendingRectangleWrittenAtTheNextCopy) {
    recorder->recordCameraGeometry(Rect(1, 1, 1, 1));  // no track: nothing
    at(1);
    recorder->setCameraTimeline(Json::object(), false, std::nullopt, false, Json::object());
    recorder->recordCameraHidden(ZoomCameraHiddenReason::unavailableGeometry);  // already hidden so
    recorder->recordCameraHidden(ZoomCameraHiddenReason::user);
    auto cameraEvents = [&] { return (*recorder->snapshot().camera())["events"]; };
    ASSERT_EQ(cameraEvents().size(), 2u);
    EXPECT_EQ(cameraEvents()[0]["hiddenReason"], "unavailableGeometry");

    at(2);
    recorder->recordCameraGeometry(Rect(0, 0, 100, 100));
    for (double dt : {0.02, 0.04, 0.06}) {
        at(2 + dt);
        recorder->recordCameraGeometry(Rect(dt * 100, 0, 100, 100));
    }
    at(2.07);
    const auto events = cameraEvents();  // the copy writes the 0.06 s rectangle at the copy's time
    ASSERT_EQ(events.size(), 4u);
    EXPECT_DOUBLE_EQ(events[3]["x"].get<double>(), 6);
    EXPECT_DOUBLE_EQ(events[3]["t"].get<double>(), 2.07);

    at(2.1);
    recorder->recordCameraGeometry(Rect(50, 0, 100, 100));  // held
    recorder->recordCameraGeometry(Rect(6, 0, 100, 100));   // the shown rectangle again: drops the held one
    at(3);
    EXPECT_EQ(cameraEvents().size(), 4u);
    recorder->recordCameraHidden(ZoomCameraHiddenReason::outsideCapture);
    at(3.2);
    recorder->recordCameraGeometry(Rect(6, 0, 100, 100));  // after hiding the same rectangle is written
    recorder->recordCameraMirrored(true);
    recorder->recordCameraMirrored(true);
    EXPECT_EQ(cameraEvents().size(), 8u);
}

TEST_F(RecorderTest, OverlayChannelsRecordDecorationsOnlyWhenOnAndRestoreTheStyleBeforeStamping) {
    ZoomCursorDecorationStyle style;
    style.kind = "ring";
    at(2);
    recorder->recordCursorDecorationStyle(style);
    recorder->recordCursorDecorationClick({3, 3}, false, 0);
    EXPECT_TRUE(events().empty());
    recorder->setOverlayChannelsEnabled(true);
    recorder->recordCursorDecorationStyle(style);
    recorder->recordCursorDecorationStyle(style);
    recorder->recordPauseStart();
    recorder->recordCursorDecorationClick({3, 3}, true, 0);  // paused: nothing
    style.kind = "dot";
    at(5);
    recorder->recordCursorDecorationStyle(style);  // paused: at the frozen time
    const auto styles = eventsOf(Type::cursorStyle);
    ASSERT_EQ(styles.size(), 2u);
    EXPECT_DOUBLE_EQ(styles[1].t, 2);
    EXPECT_EQ(styles[1].cursorStyle->sourceTime, 2);
    EXPECT_EQ(recorder->snapshot().schemaVersion, 8);

    ZoomOverlayStyle overlay;
    overlay.highlightPulsePhaseOrigin = 0.5;
    recorder->recordPauseEnd();
    recorder->setOverlayStyle(overlay);
    EXPECT_DOUBLE_EQ(*recorder->snapshot().timeline.overlayStyle->highlightPulsePhaseOrigin, 0.5 - 15);
    const auto before = recorder->snapshot().timeline.overlayStyle;
    auto stamp = [](ZoomOverlayStyle& s) { s.cursorShapesAvailable = true; };
    recorder->markCursorExcludedFromCapture(stamp);
    recorder->markCursorExcludedFromCapture([](ZoomOverlayStyle& s) { s.highlightPulsePhaseOrigin = 1; });
    recorder->clearCursorExcludedFromCapture();
    const auto after = recorder->snapshot();
    EXPECT_EQ(after.timeline.overlayStyle, before);
    EXPECT_FALSE(after.timeline.cursorExcludedFromCapture);
}

}  // namespace
}  // namespace doziv::test
