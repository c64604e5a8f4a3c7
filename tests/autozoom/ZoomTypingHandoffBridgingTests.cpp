#include "AutoZoom/ZoomCropEvaluator.h"
#include "AutoZoom/ZoomTypingHandoffPlanner.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace doziv;
using Planner = ZoomTypingHandoffPlanner;

namespace {

const Rect master(0, 0, 1920, 1080);  // scale 2: crops of 960 × 540

ZoomSegment clickZoom(std::string id, double start, double end, double x) {
    ZoomSegment segment;
    segment.id = std::move(id);
    segment.start = start;
    segment.end = end;
    segment.scale = 2;
    segment.center = {x, 540};
    segment.otherFields["motion"] = "soft";
    segment.otherFields["rule"] = "click";
    return segment;
}

std::vector<ZoomSegment> bridge(const std::vector<ZoomSegment>& zooms,
                                std::vector<ZoomTimelineEvent> cursor = {}) {
    ZoomTimelineInfo timeline;
    timeline.events = std::move(cursor);
    return Planner::bridgingAdjacent(zooms, zooms, master, {}, &timeline, nullptr, {});
}

ZoomTimelineEvent cursorAt(double t, double x) {
    return ZoomTimelineEvent::make(t, ZoomTimelineEvent::EventType::cursorSample, x, 540);
}

}  // namespace

TEST(ZoomTypingHandoffBridging, CloseZoomsAFifthOfASecondApartFlowIntoEachOther) {
    const auto result = bridge({clickZoom("a", 0, 5, 900), clickZoom("b", 5.2, 10, 1000)});
    ASSERT_TRUE(result[0].typingHandoff);
    EXPECT_EQ(result[1].incomingTypingHandoff, result[0].typingHandoff);
    const auto& handoff = *result[0].typingHandoff;
    EXPECT_DOUBLE_EQ(handoff.start, 4.6);  // the leaving zoom's ramp-out
    EXPECT_DOUBLE_EQ(handoff.adoption, 5.2);
    EXPECT_DOUBLE_EQ(handoff.end, 5.5);
    EXPECT_FALSE(handoff.panStart);
    EXPECT_FALSE(handoff.stationary);
    // Between the zooms the picture stays zoomed in instead of passing through the whole master.
    EXPECT_EQ(ZoomCropEvaluator::cropRect(5.1, result, master, ZoomMotionStyle::soft, false).width(), 960);

    const auto same = bridge({clickZoom("a", 0, 5, 900), clickZoom("b", 5.2, 10, 900.3)});
    ASSERT_TRUE(same[0].typingHandoff);
    EXPECT_TRUE(same[0].typingHandoff->stationary);
}

TEST(ZoomTypingHandoffBridging, GapsAndDistancesThatAreTooLarge) {
    struct Row {
        std::vector<ZoomSegment> zooms;
        const char* what;
    };
    auto hold = clickZoom("b", 5.2, 10, 1000);
    hold.otherFields["rule"] = "hold";
    for (const Row& row :
         {Row{{clickZoom("a", 0, 5, 900), clickZoom("b", 5.3, 10, 1000)}, "0.3 s apart"},
          Row{{clickZoom("a", 0, 5, 900), clickZoom("b", 5.2, 10, 1500)}, "crops 540 px apart"},
          Row{{clickZoom("a", 0, 5, 900), hold}, "a hold zoom"},
          Row{{clickZoom("a", 0, 5, 900), clickZoom("a", 5.2, 10, 1000)}, "repeated ids"}}) {
        const auto result = bridge(row.zooms);
        EXPECT_FALSE(result[0].typingHandoff) << row.what;
        EXPECT_FALSE(result[1].incomingTypingHandoff) << row.what;
    }
    const std::vector<ZoomSegment> zooms{clickZoom("a", 0, 5, 900), clickZoom("b", 5.2, 10, 1000)};
    EXPECT_FALSE(
        Planner::bridgingAdjacent(zooms, zooms, std::nullopt, {}, nullptr, nullptr, {})[0].typingHandoff);
    EXPECT_FALSE(
        Planner::bridgingAdjacent(zooms, zooms, master, {{5, 5.1}}, nullptr, nullptr, {})[0].typingHandoff);
}

TEST(ZoomTypingHandoffBridging, APanThatWouldHideTheCursorStartsEarlierOrNotAtAll) {
    const std::vector<ZoomSegment> zooms{clickZoom("a", 0, 5, 900), clickZoom("b", 5.2, 10, 1000)};
    // At 5.0 s zooming out would show x = 1400, the held leaving crop (420…1380) would not.
    const auto result = bridge(zooms, {cursorAt(5.0, 1400)});
    ASSERT_TRUE(result[0].typingHandoff);
    const auto& handoff = *result[0].typingHandoff;
    ASSERT_TRUE(handoff.panStart);
    EXPECT_GE(*handoff.panStart, handoff.start);
    EXPECT_LT(*handoff.panStart, handoff.adoption);
    const double steps = (handoff.adoption - *handoff.panStart) * 60;
    EXPECT_NEAR(steps, std::round(steps), 1e-6);  // whole 1/60 s steps before adoption
    EXPECT_TRUE(
        ZoomCropEvaluator::cropRect(5.0, result, master, ZoomMotionStyle::soft, false).contains({1400, 540}));

    // No pan start keeps x = 1900 in view (the receiving crop ends at 1480): no hand-off.
    EXPECT_FALSE(bridge(zooms, {cursorAt(5.0, 1900)})[0].typingHandoff);
    // A hidden cursor does not count.
    auto hidden = cursorAt(5.0, 1900);
    hidden.cursorVisible = false;
    EXPECT_TRUE(bridge(zooms, {hidden})[0].typingHandoff);
}
