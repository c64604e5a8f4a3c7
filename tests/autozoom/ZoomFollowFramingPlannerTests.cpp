#include "AutoZoom/ZoomFollowFramingPlanner.h"

#include <gtest/gtest.h>

using namespace doziv;
using Planner = ZoomFollowFramingPlanner;
using Type = ZoomTimelineEvent::EventType;

namespace {

// A tall canvas over a wide recording: the window moves along x only (x rails 304…1616, y held at 540).
const Rect master(0, 0, 1920, 1080);
const Size crop{608, 1080};

ZoomTimelineEvent event(double t, Type type, double x, double y) {
    return ZoomTimelineEvent::make(t, type, x, y);
}

std::vector<ZoomTimelineEvent> rest(double from, double until, double x) {
    std::vector<ZoomTimelineEvent> samples;
    for (int i = 0; from + i / 10.0 <= until + 1e-9; ++i)
        samples.push_back(event(from + i / 10.0, Type::cursorSample, x + i % 3, 500));
    return samples;
}

}  // namespace

TEST(ZoomFollowFramingPlannerTest, NoPathWithoutRoomOrAnchors) {
    const std::vector<ZoomTimelineEvent> three{
        event(3, Type::click, 1500, 500), event(1, Type::click, 200, 500), event(6, Type::click, 900, 500)};
    EXPECT_FALSE(Planner::plan(three, 10, master, Size{1920, 1080}));
    EXPECT_FALSE(Planner::plan(three, 0, master, crop));
    EXPECT_FALSE(Planner::plan(three, 10, master, Size{1, 1080}));
    EXPECT_FALSE(Planner::plan({three[0], three[1]}, 10, master, crop));
    // Two anchors after merging (the third lands within a quarter crop of the second).
    EXPECT_FALSE(Planner::plan({three[0], three[1], event(7, Type::click, 1480, 500)}, 10, master, crop));

    const auto path = Planner::plan(three, 10, master, crop);  // events in any order
    ASSERT_TRUE(path);
    EXPECT_EQ(path->front().t, 0);
    EXPECT_EQ(path->front().x, 304);  // the first click, clamped to the rails
    EXPECT_EQ(path->front().y, 540);
    for (size_t i = 1; i < path->size(); ++i) EXPECT_GT((*path)[i].t, (*path)[i - 1].t);
    EXPECT_EQ(path->back().x, 900);
}

TEST(ZoomFollowFramingPlannerTest, ClicksDebounceIntoOneAnchorWithAHold) {
    auto anchors =
        Planner::extractAnchors({event(1, Type::click, 400, 500), event(1.1, Type::rightClick, 900, 500),
                                 event(1.2, Type::dragEnd, 1400, 500)},
                                master, crop);
    ASSERT_EQ(anchors.size(), 1u);
    EXPECT_EQ(anchors[0], (Planner::Anchor{1, 1.2, {400, 540}, true}));

    anchors = Planner::extractAnchors({event(0.5, Type::click, 400, 500), event(0.65, Type::click, 900, 500)},
                                      master, crop);
    EXPECT_EQ(anchors.size(), 2u);  // 0.15 s apart is not debounced

    auto focus = ZoomTimelineEvent::make(2, Type::focusRegion, 1000, 100);
    focus.w = 200;
    focus.h = 40;
    auto menu = ZoomTimelineEvent::make(3, Type::menuRegion, 1000, 100);  // no size: its corner
    auto bare = ZoomTimelineEvent::make(4, Type::appSwitch);
    auto window = ZoomTimelineEvent::make(5, Type::appSwitch, 0, 0);
    window.w = 400;
    window.h = 300;
    anchors = Planner::extractAnchors({focus, menu, bare, window, ZoomTimelineEvent::make(6, Type::click)},
                                      master, crop);
    ASSERT_EQ(anchors.size(), 4u);
    EXPECT_EQ(anchors[0].point.x, 1100);
    EXPECT_EQ(anchors[1].point.x, 1000);
    EXPECT_EQ(anchors[2].point.x, 960);  // home
    EXPECT_EQ(anchors[3].point.x, 304);  // (200, 150) clamped
}

TEST(ZoomFollowFramingPlannerTest, CursorRestsBecomeWeakAnchors) {
    struct Row {
        std::vector<ZoomTimelineEvent> events;
        size_t anchors;
        const char* what;
    };
    auto nearClick = rest(10, 11.5, 800);
    nearClick.push_back(event(12.2, Type::click, 1500, 500));  // the rest's middle is 1.45 s before it
    auto pastClick = rest(10, 11.5, 800);
    pastClick.push_back(event(12.3, Type::click, 1500, 500));  // 1.55 s
    auto withScroll = rest(10, 11.6, 800);
    withScroll.insert(withScroll.begin(), ZoomTimelineEvent::make(9, Type::scroll));
    withScroll.push_back(ZoomTimelineEvent::make(10, Type::scroll));  // a run from 9 to 10 touches the rest
    for (const Row& row :
         {Row{rest(10, 11.5, 800), 1, "1.5 s rest"}, Row{rest(10, 11.4, 800), 0, "1.4 s rest"},
          Row{nearClick, 0, "rest near a click"}, Row{pastClick, 1, "rest before a later click"},
          Row{withScroll, 0, "rest touching a scroll run"}}) {
        auto events = row.events;
        std::stable_sort(events.begin(), events.end(),
                         [](const auto& a, const auto& b) { return a.t < b.t; });
        const auto anchors = Planner::extractAnchors(events, master, crop);
        size_t weak = 0;
        for (const auto& anchor : anchors) weak += anchor.isStrong ? 0 : 1;
        EXPECT_EQ(weak, row.anchors) << row.what;
    }
    const auto anchors = Planner::extractAnchors(rest(10, 11.5, 800), master, crop);
    ASSERT_EQ(anchors.size(), 1u);
    EXPECT_EQ(anchors[0].time, 10);
    EXPECT_EQ(anchors[0].holdEnd, 11.5);
    EXPECT_EQ(anchors[0].point.y, 540);

    // A sample 25 px from the rest's first sample ends the cluster.
    auto broken = rest(10, 11.0, 800);
    broken.push_back(event(11.1, Type::cursorSample, 825, 500));
    const auto more = rest(11.2, 11.8, 800);
    broken.insert(broken.end(), more.begin(), more.end());
    EXPECT_TRUE(Planner::extractAnchors(broken, master, crop).empty());
}

TEST(ZoomFollowFramingPlannerTest, MergingKeepsTheFirstAnchorAndWidensItsHold) {
    const std::vector<Planner::Anchor> anchors{{1, 1, {400, 540}, false},
                                               {2, 3, {552, 540}, true},
                                               {4, 4, {553, 540}, true},
                                               {5, 6, {400, 540}, false}};
    const auto merged = Planner::mergeAnchors(anchors, crop);  // a quarter crop is 152 px
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0], (Planner::Anchor{1, 3, {400, 540}, true}));
    EXPECT_EQ(merged[1].point.x, 553);
}

TEST(ZoomFollowFramingPlannerTest, IdleFramingDriftsHomeAndLeavesInTime) {
    const std::vector<Planner::Anchor> anchors{
        {1, 1, {400, 540}, true}, {15, 15, {1500, 540}, true}, {16, 16, {400, 540}, true}};
    const auto path = Planner::synthesizePath(anchors, 20, master, crop);
    // 912 px/s at most: 540 px from home takes 0.592 s, 1100 px the 1.2 s ceiling.
    const std::vector<ZoomPathKeyframe> expected{{0, 400, 540},   {11, 400, 540},
                                                 {13, 960, 540},  {15 - 540.0 / 912, 960, 540},
                                                 {15, 1500, 540}, {16.2, 400, 540}};
    ASSERT_EQ(path.size(), expected.size());
    for (size_t i = 0; i < path.size(); ++i) {
        EXPECT_NEAR(path[i].t, expected[i].t, 1e-9) << i;
        EXPECT_EQ(path[i].x, expected[i].x) << i;
    }
    // Knots past the end are clamped to it; one that would not come after the previous knot is dropped.
    const auto clipped = Planner::synthesizePath(anchors, 15.5, master, crop);
    EXPECT_EQ(clipped.back().t, 15.5);
    EXPECT_EQ(clipped.back().x, 400);
    // A long tail away from home drifts back.
    const auto tail = Planner::synthesizePath(anchors, 40, master, crop);
    EXPECT_NEAR(tail.back().t, 28.2, 1e-9);
    EXPECT_EQ(tail.back().x, 960);
}

TEST(ZoomFollowFramingPlannerTest, CenterReadsThePath) {
    const std::vector<ZoomPathKeyframe> path{{0, 400, 540}, {1, 1000, 540}, {2, 400, 540}};
    EXPECT_FALSE(Planner::center(1, {}, false));
    EXPECT_EQ(Planner::center(-1, path, false)->x, 400);
    EXPECT_EQ(Planner::center(3, path, false)->x, 400);
    EXPECT_EQ(Planner::center(1, path, false)->x, 1000);
    EXPECT_EQ(Planner::center(1, path, true)->x, 400);  // reduce motion: the keyframe before
    EXPECT_EQ(Planner::center(0.5, path, true)->x, 400);
    // Harmonic tangents: 600 then 0 at the turning keyframe: 400 + 0.125·600 + 0.5·600 = 775.
    EXPECT_DOUBLE_EQ(Planner::center(0.5, path, false)->x, 775);
    EXPECT_EQ(Planner::clampToRails({0, 0}, master, crop), (Point{304, 540}));
    EXPECT_EQ(Planner::clampToRails({5000, 0}, master, Size{3000, 2000}), (Point{960, 540}));
}
