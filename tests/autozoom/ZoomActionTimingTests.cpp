#include "AutoZoom/ZoomActionPathTiming.h"
#include "autozoom/GenerationFixture.h"

#include <gtest/gtest.h>

namespace doziv {
namespace {

using test::event;
using test::EventType;
using test::rectEvent;
using test::zoom;

ZoomSegment cursorFollow(double start, double end, std::vector<ZoomPathKeyframe> keyframes) {
    auto segment = zoom("f", start, end, 500, 500);
    segment.trackingMode = ZoomTrackingMode::follow;
    segment.pathOrigin = "cursorPath";
    segment.centerKeyframes = std::move(keyframes);
    return segment;
}

std::vector<ZoomPathKeyframe> retimed(const ZoomSegment& segment, std::vector<ZoomTimelineEvent> events,
                                      ZoomActionPathTiming::Options options = {true, true, false}) {
    ZoomTimelineInfo timeline;
    timeline.events = std::move(events);
    const auto result =
        ZoomActionPathTiming::preservingActions({segment}, &timeline, test::displayCapture(), options);
    return result[0].centerKeyframes.value_or(std::vector<ZoomPathKeyframe>{});
}

std::vector<double> times(const std::vector<ZoomPathKeyframe>& keyframes) {
    std::vector<double> result;
    for (const auto& k : keyframes) result.push_back(k.t);
    return result;
}

TEST(ZoomActionTiming, TypingAnchorsFollowAClickWithinFiveSecondsAndHoldThePathStill) {
    const auto path = cursorFollow(3, 12, {{3.5, 100, 100}, {6.0, 900, 700}, {11.5, 1500, 900}});
    const auto click = event(4.0, EventType::click, 300, 200);
    const auto key = [](double t) { return event(t, EventType::keystroke); };
    auto emptyClick = click;
    ZoomStepCaptureContext context;
    context.pageURL = "https://example.com";
    context.axRole = "AXGroup";
    context.axX = 0, context.axY = 0, context.axW = 1920, context.axH = 1080;
    emptyClick.context = context;
    auto arrow = event(3.9, EventType::cursorSample, 300, 200);
    arrow.shape = ZoomCursorShape::arrow;
    struct Case {
        const char* name;
        std::vector<ZoomTimelineEvent> events;
        ZoomActionPathTiming::Options options;
        std::vector<double> times;
    };
    const std::vector<Case> cases{
        // The click and the keystroke at one spot hold still between them: the 6.0 s keyframe goes.
        {"a keystroke 4.9 s after the click", {click, key(8.9)}, {true, true, false}, {3.5, 4.0, 8.9, 11.5}},
        {"a keystroke 5.1 s after it", {click, key(9.1)}, {true, true, false}, {3.5, 4.0, 6.0, 11.5}},
        {"a run of keys continues the anchors",
         {click, key(8.9), key(10.5)},
         {true, true, false},
         {3.5, 4.0, 8.9, 10.5, 11.5}},
        {"a scroll ends the run",
         {click, key(8.9), event(9.5, EventType::scroll), key(10.5)},
         {true, true, false},
         {3.5, 4.0, 8.9, 11.5}},
        {"keys before the first click", {key(3.2), click}, {true, true, false}, {3.5, 4.0, 6.0, 11.5}},
        {"keys after a pause and before a click",
         {click, event(4.5, EventType::pauseStart), event(5, EventType::pauseEnd), key(5.5)},
         {true, true, false},
         {3.5, 4.0, 6.0, 11.5}},
        {"typing not included", {click, key(8.9)}, {false, true, false}, {3.5, 4.0, 6.0, 11.5}},
        // An empty-target click makes no anchor of its own, yet anchors the typing after it.
        {"an empty-target click", {arrow, emptyClick, key(8.9)}, {true, true, true}, {3.5, 6.0, 8.9, 11.5}},
    };
    for (const auto& c : cases) EXPECT_EQ(times(retimed(path, c.events, c.options)), c.times) << c.name;
}

TEST(ZoomActionTiming, TypingIntoAFieldAimsAtTheFieldUnlessHalfOfItWasOffScreen) {
    const auto path = cursorFollow(3, 8, {{3.5, 100, 100}, {7.5, 1500, 900}});
    const auto aimAt = [&](ZoomTimelineEvent focus) {
        const auto keyframes =
            retimed(path, {event(4.0, EventType::click, 100, 100), focus, event(5.0, EventType::keystroke)});
        for (const auto& k : keyframes)
            if (k.t == 5.0) return Point{k.x, k.y};
        return Point{-1, -1};
    };
    EXPECT_EQ(aimAt(rectEvent(4.5, EventType::focusRegion, 600, 500, 300, 30)), (Point{750, 515}));
    EXPECT_EQ(aimAt(rectEvent(4.5, EventType::focusRegion, 1800, 500, 400, 30)), (Point{100, 100}));
}

TEST(ZoomActionTiming, APanBetweenTwoClicksLeavesAsLateAsTheDistanceAllows) {
    auto pan = zoom("p", 0, 6, 600, 540);
    pan.trackingMode = ZoomTrackingMode::follow;
    pan.pathOrigin = "synthesizedPan";
    pan.centerKeyframes = {{1, 600, 540}, {5, 1200, 540}};
    const std::vector<ZoomTimelineEvent> clicks{event(2.0, EventType::click, 600, 540),
                                                event(4.0, EventType::click, 1200, 540)};
    // 600 px between the crop centres on a 1920 px output: 0.52 s of travel, held at the first point till
    // then.
    const auto path = retimed(pan, clicks);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path[0], (ZoomPathKeyframe{2.0, 600, 540}));
    EXPECT_DOUBLE_EQ(path[1].t, 4.0 - 600.0 / 1152.0);
    EXPECT_EQ(path[1].point(), (ZoomPoint{600, 540}));
    EXPECT_EQ(path[2], (ZoomPathKeyframe{4.0, 1200, 540}));

    // The pointer stayed near the first point until 2.5 s: the pan leaves then.
    auto withPointer = clicks;
    withPointer.push_back(event(2.5, EventType::cursorSample, 650, 540));
    EXPECT_DOUBLE_EQ(retimed(pan, withPointer)[1].t, 2.5);
}

TEST(ZoomActionTiming, AReducedMotionCopyFramesTheWholePath) {
    auto wide = zoom("w", 0, 4, 2500, 500);
    wide.trackingMode = ZoomTrackingMode::follow;
    wide.centerKeyframes = {{0, 0, 400}, {4, 5000, 600}};
    const auto still = ZoomActionPathTiming::reducedMotionCopies({wide}, Rect(0, 0, 5000, 2000))[0];
    EXPECT_EQ(still.scale, 1);
    EXPECT_EQ(still.trackingMode, ZoomTrackingMode::staticCenter);
    EXPECT_FALSE(still.centerKeyframes);

    auto narrow = wide;
    narrow.centerKeyframes = {{0, 1000, 500}, {4, 1500, 600}};
    const auto framed = ZoomActionPathTiming::reducedMotionCopies({narrow}, Rect(0, 0, 5000, 2000))[0];
    EXPECT_EQ(framed.scale, 2);  // the path fits the zoom's own crop
    EXPECT_EQ(framed.center, (ZoomPoint{1250, 550}));
}

}  // namespace
}  // namespace doziv
