#include "AutoZoom/ZoomTypingHandoffPlanner.h"

#include <gtest/gtest.h>

#include <memory>

using namespace doziv;
using Planner = ZoomTypingHandoffPlanner;
using Type = ZoomTimelineEvent::EventType;

namespace {

ZoomSegment fieldZoom(std::string id, double start, double end) {
    ZoomSegment segment;
    segment.id = std::move(id);
    segment.start = start;
    segment.end = end;
    segment.scale = 2;
    segment.center = {550, 500};
    segment.otherFields["motion"] = "soft";
    segment.otherFields["rule"] = "field";
    return segment;
}

ZoomTimelineEvent at(double t, Type type, std::optional<double> x = std::nullopt,
                     std::optional<double> y = std::nullopt) {
    return ZoomTimelineEvent::make(t, type, x, y);
}

ZoomTimelineEvent focus(double t, Rect rect, std::string target) {
    auto event = ZoomTimelineEvent::make(t, Type::focusRegion, rect.minX(), rect.minY());
    event.w = rect.width();
    event.h = rect.height();
    ZoomFocusObservation observation;
    observation.targetID = std::move(target);
    event.focusObservation = ZoomSharedValue<ZoomFocusObservation>(observation);
    return event;
}

ZoomTimelineEvent buttonClick(double t, Point p, Rect window) {
    auto event = ZoomTimelineEvent::make(t, Type::click, p.x, p.y);
    ZoomStepCaptureContext context;
    context.axRole = "AXButton";
    context.axX = p.x - 20, context.axY = p.y - 10, context.axW = 40, context.axH = 20;
    context.winX = window.minX(), context.winY = window.minY(), context.winW = window.width(),
    context.winH = window.height();
    event.context = ZoomSharedValue<ZoomStepCaptureContext>(context);
    return event;
}

const Rect textField(400, 480, 300, 40);  // holds the click point (500, 500)

// A "field" zoom until 10.9 s framing the clicked field, the next "field" zoom from 10.9 s.
const std::vector<ZoomSegment> source{fieldZoom("a", 8, 10.9), fieldZoom("b", 10.9, 14)};

std::vector<ZoomSegment> prepare(std::vector<ZoomTimelineEvent> events,
                                 std::vector<Planner::CutRange> cuts = {},
                                 Planner::DeliveredTime deliveredTime = {}) {
    ZoomTimelineInfo timeline;
    timeline.events = std::move(events);
    return Planner::preparing(source, source, &timeline, cuts, deliveredTime, {});
}

}  // namespace

TEST(ZoomTypingHandoffPreparing, ClickTypingAndFieldReportHandTheZoomOver) {
    const std::vector<ZoomTimelineEvent> typed{at(10, Type::click, 500, 500), at(10.8, Type::keystroke),
                                               at(10.85, Type::keystroke), focus(10.9, textField, "name")};
    const auto result = prepare(typed);
    ASSERT_TRUE(result[0].typingHandoff);
    // Starts when the leaving zoom begins its ramp-out; the receiving ramp-in (0.3 s) ends it.
    const ZoomTypingHandoff expected{"a", "b", 10.5, 10.9, 10.9 + 0.3, std::nullopt, false};
    EXPECT_EQ(result[0].typingHandoff->fromID, expected.fromID);
    EXPECT_DOUBLE_EQ(result[0].typingHandoff->start, expected.start);
    EXPECT_DOUBLE_EQ(result[0].typingHandoff->adoption, expected.adoption);
    EXPECT_DOUBLE_EQ(result[0].typingHandoff->end, expected.end);
    EXPECT_EQ(result[1].incomingTypingHandoff, result[0].typingHandoff);
    EXPECT_FALSE(result[0].incomingTypingHandoff);
    EXPECT_FALSE(result[1].typingHandoff);

    // The adoption is mapped to delivered time (here everything moved 2 s earlier).
    std::vector<ZoomSegment> delivered = source;
    for (auto& segment : delivered) segment.start -= 2, segment.end -= 2;
    ZoomTimelineInfo timeline;
    timeline.events = typed;
    const auto shifted =
        Planner::preparing(source, delivered, &timeline, {}, [](double t) { return t - 2; }, {});
    ASSERT_TRUE(shifted[0].typingHandoff);
    EXPECT_DOUBLE_EQ(shifted[0].typingHandoff->adoption, 8.9);

    // Earlier hand-offs on the delivered segments are cleared first.
    auto stale = source;
    stale[1].typingHandoff = ZoomTypingHandoff{"b", "c", 1, 2, 3, std::nullopt, false};
    EXPECT_FALSE(Planner::preparing(source, stale, &timeline, {}, {}, {})[1].typingHandoff);
}

TEST(ZoomTypingHandoffPreparing, WhatBreaksTheEvidence) {
    struct Row {
        std::vector<ZoomTimelineEvent> events;
        bool handedOver;
        const char* what;
    };
    const auto click = at(10, Type::click, 500, 500);
    const auto field = focus(10.9, textField, "name");
    const Rect window(300, 300, 800, 600);
    auto appSwitch = at(10.2, Type::appSwitch, 0, 0);
    appSwitch.w = 1920, appSwitch.h = 1080;
    auto lateSwitch = appSwitch;
    lateSwitch.t = 10.4;
    for (const Row& row : {
             Row{{click, at(15.5, Type::keystroke), field}, false, "typing 5.5 s after the click"},
             Row{{click, at(10.8, Type::keystroke), at(10.85, Type::scroll), field}, false, "a scroll"},
             Row{{click, at(10.8, Type::keystroke), at(10.85, Type::rightClick), field},
                 false,
                 "a right click"},
             Row{{click, at(10.8, Type::keystroke), at(10.85, Type::dragEnd), field}, false, "a drag"},
             Row{{click, at(10.8, Type::keystroke), at(10.85, Type::rewindCut), field},
                 false,
                 "a rewind cut"},
             Row{{click, appSwitch, at(10.8, Type::keystroke), field}, true, "a switch the click opened"},
             Row{{click, lateSwitch, at(10.8, Type::keystroke), field}, false, "a later switch"},
             Row{{at(9, Type::holdStart), click, at(10.8, Type::keystroke), field}, false, "inside a hold"},
             Row{{at(9, Type::pauseStart), click, at(10.8, Type::keystroke), field}, false, "inside a pause"},
             Row{{click, at(10.8, Type::keystroke), focus(10.9, Rect(900, 480, 300, 40), "other")},
                 false,
                 "a field away from the click"},
             // A button that opens a window: a new field inside that window proves typing.
             Row{{focus(9, textField, "before"), buttonClick(10, {500, 500}, window),
                  at(10.8, Type::keystroke), focus(10.9, Rect(600, 700, 200, 40), "dialog")},
                 true,
                 "a field in the window a button opened"},
             Row{{focus(9, textField, "before"), buttonClick(10, {500, 500}, window),
                  at(10.8, Type::keystroke), focus(10.9, Rect(600, 700, 200, 40), "before")},
                 false,
                 "the field focused before the click"},
         }) {
        EXPECT_EQ(prepare(row.events)[0].typingHandoff.has_value(), row.handedOver) << row.what;
    }
    // Events in any order are put in time order first.
    EXPECT_TRUE(prepare({field, at(10.8, Type::keystroke), click})[0].typingHandoff);
}

TEST(ZoomTypingHandoffPreparing, CutsAndUnusableInputGiveNoHandOff) {
    const std::vector<ZoomTimelineEvent> typed{at(10, Type::click, 500, 500), at(10.8, Type::keystroke),
                                               focus(10.9, textField, "name")};
    EXPECT_FALSE(prepare(typed, {{10.2, 10.6}})[0].typingHandoff);
    EXPECT_TRUE(prepare(typed, {{1, 2}})[0].typingHandoff);

    ZoomTimelineInfo timeline;
    timeline.events = typed;
    EXPECT_FALSE(Planner::preparing(source, source, nullptr, {}, {}, {})[0].typingHandoff);
    EXPECT_FALSE(Planner::preparing({source[0]}, source, &timeline, {}, {}, {})[0].typingHandoff);
    auto sameIDs = source;
    sameIDs[1].id = "a";
    EXPECT_FALSE(Planner::preparing(sameIDs, source, &timeline, {}, {}, {})[0].typingHandoff);
    auto userZoom = source;
    userZoom[0].source = ZoomSegment::Source::user;
    EXPECT_FALSE(Planner::preparing(userZoom, source, &timeline, {}, {}, {})[0].typingHandoff);
    // Not neighbours in the delivered order.
    const std::vector<ZoomSegment> reordered{source[1], source[0]};
    const auto result = Planner::preparing(source, reordered, &timeline, {}, {}, {});
    EXPECT_FALSE(result[0].incomingTypingHandoff || result[1].typingHandoff);
    // A receiving zoom hidden from the render gets nothing.
    auto hidden = [](const std::vector<ZoomSegment>& segments) {
        return std::vector<ZoomSegment>{segments[0]};
    };
    EXPECT_FALSE(Planner::preparing(source, source, &timeline, {}, {}, hidden)[0].typingHandoff);
}
