#include "AutoZoom/ZoomOverZoomGuards.h"
#include "AutoZoom/ZoomSegmentMerge.h"
#include "autozoom/GenerationFixture.h"

#include <gtest/gtest.h>

namespace doziv {
namespace {

using test::event;
using test::zoom;

const Rect kMaster(0, 0, 1920, 1080);

std::vector<std::string> ids(const std::vector<ZoomSegment>& segments) {
    std::vector<std::string> result;
    for (const auto& segment : segments) result.push_back(segment.id);
    return result;
}

TEST(ZoomMerge, OverlappingZoomsOnOneTargetBecomeOneAtTheSmallerScale) {
    ZoomSegmentMerge::MotionDwell dwell;
    const auto merged = ZoomSegmentMerge::mergeOverlapping(
        {zoom("a", 0, 2, 500, 500, 2), zoom("b", 1, 3, 510, 505, 1.8)}, kMaster, true, dwell, {});
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].id, "a");
    EXPECT_EQ(merged[0].start, 0);
    EXPECT_EQ(merged[0].end, 3);
    EXPECT_EQ(merged[0].center, (ZoomPoint{500, 500}));
    EXPECT_EQ(merged[0].scale, 1.8);

    // A protected boundary between the two starts keeps them apart; the first ends where the second begins.
    const auto kept = ZoomSegmentMerge::mergeOverlapping(
        {zoom("a", 0, 2, 500, 500, 2), zoom("b", 1, 3, 510, 505, 1.8)}, kMaster, true, dwell, {0.5});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].end, 1);
    EXPECT_EQ(kept[1].start, 1);
}

TEST(ZoomMerge, DistantOverlappingZoomsPanWhenPanningIsOnAndAreCutOtherwise) {
    const auto first = zoom("a", 0, 3, 400, 540), second = zoom("b", 1.5, 4, 1552, 540);
    ZoomSegmentMerge::MotionDwell dwell;
    const auto panned = ZoomSegmentMerge::mergeOverlapping({first, second}, kMaster, true, dwell, {});
    ASSERT_EQ(panned.size(), 1u);
    EXPECT_TRUE(panned[0].isFollowPath());
    EXPECT_EQ(panned[0].pathOrigin, "synthesizedPan");
    EXPECT_EQ(test::ruleOf(panned[0]), "synthesizedPan");
    EXPECT_EQ(panned[0].end, 4);
    // Crop centres 480 and 1440: 960 px at 0.6 widths per second, then parked a second after arriving.
    const double travel = 960.0 / 1152.0;
    const std::vector<ZoomPathKeyframe> expected{
        {1.5, 480, 540}, {1.5 + travel, 1440, 540}, {1.5 + travel + 1, 1440, 540}};
    ASSERT_EQ(panned[0].centerKeyframes->size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR((*panned[0].centerKeyframes)[i].t, expected[i].t, 1e-12);
        EXPECT_EQ((*panned[0].centerKeyframes)[i].x, expected[i].x);
    }

    const auto cut = ZoomSegmentMerge::mergeOverlapping({first, second}, kMaster, false, dwell, {});
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].end, 1.5);
    EXPECT_FALSE(cut[0].isFollowPath());
}

TEST(ZoomMerge, APanFasterThanNineTenthsOfTheWidthPerSecondIsNotMade) {
    // 0.52 s of hold left for a 960 px pan: 1846 px/s.
    EXPECT_FALSE(
        ZoomSegmentMerge::pannedMerge(zoom("a", 0, 2, 400, 540), zoom("b", 1.5, 2.42, 1552, 540), kMaster));
    EXPECT_TRUE(
        ZoomSegmentMerge::pannedMerge(zoom("a", 0, 2, 400, 540), zoom("b", 1.5, 4, 1552, 540), kMaster));
}

TEST(ZoomMerge, MotionDwellOfTheAbsorbedZoomCarriesOver) {
    ZoomSegmentMerge::MotionDwell dwell{{"b", 0.7}};
    ZoomSegmentMerge::mergeOverlapping({zoom("a", 0, 2, 500, 500), zoom("b", 1, 3, 505, 500)}, kMaster, false,
                                       dwell, {});
    EXPECT_EQ(dwell.at("a"), 0.7);
}

TEST(ZoomPacing, CrowdedZoomsArePacedIntoOneOrThinnedOut) {
    struct Case {
        const char* name;
        ZoomSegment second;
        std::vector<std::string> ids;
        double firstEnd;
    };
    const auto first = zoom("a", 0, 1.5, 500, 500);
    const std::vector<Case> cases{
        {"same target 1.5 s apart", zoom("b", 3.0, 4.5, 505, 500), {"a"}, 4.5},
        {"same target 2.0 s apart", zoom("b", 3.5, 5.0, 505, 500), {"a", "b"}, 1.5},
        {"other target, shorter", zoom("b", 3.0, 4.2, 1500, 500), {"a"}, 1.5},
        {"other target, equal length", zoom("b", 3.0, 4.5, 1500, 500), {"b"}, 4.5},
    };
    for (const auto& c : cases) {
        const auto paced = ZoomSegmentMerge::applyPacing({first, c.second}, kMaster, {}, {});
        EXPECT_EQ(ids(paced), c.ids) << c.name;
        EXPECT_EQ(paced[0].end, c.firstEnd) << c.name;
    }
}

TEST(ZoomPacing, DwellUserAndHoldZoomsAreNeverPaced) {
    const auto second = zoom("b", 3.0, 4.2, 1500, 500);
    auto user = zoom("a", 0, 1.5, 500, 500);
    user.source = ZoomSegment::Source::user;
    auto hold = zoom("a", 0, 1.5, 500, 500);
    hold.otherFields["rule"] = "hold";
    EXPECT_EQ(ZoomSegmentMerge::applyPacing({zoom("a", 0, 1.5, 500, 500), second}, kMaster, {{"a", 0.5}}, {})
                  .size(),
              2u);
    EXPECT_EQ(ZoomSegmentMerge::applyPacing({user, second}, kMaster, {}, {}).size(), 2u);
    EXPECT_EQ(ZoomSegmentMerge::applyPacing({hold, second}, kMaster, {}, {}).size(), 2u);
    EXPECT_EQ(ZoomSegmentMerge::pacingSuppressionIDs({zoom("a", 0, 1.5, 500, 500), second}),
              std::vector<std::string>{"b"});
}

TEST(ZoomChurn, FourWideClicksWithinThreeSecondsAreChurn) {
    struct Case {
        const char* name;
        std::vector<double> xs;
        size_t churned;
    };
    const std::vector<Case> cases{
        {"four clicks over 70 % of the width", {100, 800, 1200, 1444}, 4},
        {"four clicks in a small area", {900, 920, 940, 960}, 0},
        {"three wide clicks", {100, 800, 1444}, 0},
    };
    for (const auto& c : cases) {
        std::vector<ZoomTimelineEvent> events;
        for (size_t i = 0; i < c.xs.size(); ++i)
            events.push_back(event(1 + 0.6 * double(i), test::EventType::click, c.xs[i], 500));
        EXPECT_EQ(
            ZoomOverZoomGuards::churnClickIndices(events, test::displayCapture(), kMaster, test::policy())
                .size(),
            c.churned)
            << c.name;
    }
}

TEST(ZoomEmptyTarget, OnlyAnArrowOnALargeUnlabelledPageAreaIsAnEmptyTarget) {
    auto click = event(2, test::EventType::click, 600, 400);
    ZoomStepCaptureContext context;
    context.pageURL = "https://example.com/form";
    context.axRole = "AXGroup";
    context.axLabel = " \n";
    context.axX = 0, context.axY = 0, context.axW = 1500, context.axH = 900;
    click.context = context;
    auto sample = [](ZoomCursorShape shape) {
        auto result = event(1.5, test::EventType::cursorSample, 600, 400);
        result.shape = shape;
        return result;
    };
    const auto capture = test::displayCapture();
    EXPECT_EQ(
        ZoomOverZoomGuards::emptyTargetClickTimes({sample(ZoomCursorShape::arrow), click}, capture).count(2),
        1u);
    EXPECT_TRUE(
        ZoomOverZoomGuards::emptyTargetClickTimes({sample(ZoomCursorShape::iBeam), click}, capture).empty());
    auto noPage = click;
    context.pageURL.reset();
    noPage.context = context;
    EXPECT_TRUE(
        ZoomOverZoomGuards::emptyTargetClickTimes({sample(ZoomCursorShape::arrow), noPage}, capture).empty());
}

TEST(ZoomRepeatTarget, ATargetVisitedThreeTimesTenSecondsApartKeepsItsFirstZoom) {
    auto visits = [](std::vector<double> starts) {
        std::vector<ZoomSegment> result;
        for (double s : starts) result.push_back(zoom("at" + std::to_string(int(s)), s, s + 1, 700, 400));
        return result;
    };
    EXPECT_EQ(ids(ZoomOverZoomGuards::applyRepeatTargetGuard(visits({0, 12, 25}), kMaster)),
              std::vector<std::string>{"at0"});
    // The 5 s visit is too soon to count: two counted visits are no repeated target.
    EXPECT_EQ(ZoomOverZoomGuards::applyRepeatTargetGuard(visits({0, 5, 25}), kMaster).size(), 3u);
}

}  // namespace
}  // namespace doziv
