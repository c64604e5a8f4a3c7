#include "Render/ZoomIdleCut.h"

#include <gtest/gtest.h>

namespace doziv {
namespace {

namespace idle = ZoomIdleCut;
using idle::Span;
using idle::Spans;
using Type = ZoomTimelineEvent::EventType;

ZoomTimelineEvent event(double t, Type type, std::optional<double> x = std::nullopt,
                        std::optional<double> y = std::nullopt) {
    ZoomTimelineEvent e;
    e.t = t;
    e.type = type;
    e.x = x;
    e.y = y;
    return e;
}

ZoomSegment segment(double start, double end, std::optional<bool> enabled = std::nullopt) {
    ZoomSegment s;
    s.id = "s";
    s.start = start;
    s.end = end;
    s.enabled = enabled;
    return s;
}

void expectSpans(const Spans& actual, const Spans& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].lower, expected[i].lower, 1e-9) << i;
        EXPECT_NEAR(actual[i].upper, expected[i].upper, 1e-9) << i;
    }
}

TEST(ZoomIdleCutPlan, InputIdleSpansPadActivityAndTheEnds) {
    struct Case {
        std::string name;
        std::vector<ZoomTimelineEvent> events;
        double duration;
        Spans expected;
    };
    const Case cases[] = {
        {"no events", {}, 10, {{1.25, 8.75}}},
        {"under four seconds", {}, 3.9, {}},
        {"no duration", {}, 0, {}},
        {"a click splits", {event(5, Type::click)}, 12, {{1.25, 3.75}, {6.25, 10.75}}},
        {"scroll and right click are no activity",
         {event(4, Type::scroll), event(5, Type::rightClick)},
         10,
         {{1.25, 8.75}}},
        {"gap below 3.5 s", {event(3.4, Type::keystroke)}, 3.4 + 3.4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSpans(idle::inputIdleSpans(c.events, c.duration), c.expected);
    }
}

TEST(ZoomIdleCutPlan, PointerCountsOnceItHasTravelledTwelveFromTheLastCountedPlace) {
    const std::vector<ZoomTimelineEvent> events = {
        event(1, Type::cursorSample, 0, 0),  event(2, Type::cursorSample, 5, 0),
        event(3, Type::pathSample, 10, 0),   event(4, Type::autoPathSample, 15, 0),
        event(5, Type::cursorSample, 20, 0), event(6, Type::cursorSample, std::nullopt, 100),
        event(7, Type::cursorSample, 27, 0),
    };
    EXPECT_EQ(idle::activityTimes(events), (std::vector<double>{4, 7}));
}

TEST(ZoomIdleCutPlan, SpanOperations) {
    expectSpans(idle::normalized({{5, 6}, {3, 5}, {8, 9.4}}, 20), {{3, 6}});
    expectSpans(idle::normalized({{-2, 1.6}, {8, 12}, {7, 7}}, 10), {{0, 1.6}, {8, 10}});
    expectSpans(idle::subtracting({{5, 6}}, {{3, 9}}), {{3, 5}, {6, 9}});
    expectSpans(idle::subtracting({{9, 10}, {1, 3}}, {{3, 9}}), {{3, 9}});
    expectSpans(idle::subtracting({}, {{3, 3}, {4, 5}}), {{4, 5}});
    expectSpans(idle::intersecting({{0, 5}, {6, 9}}, {{4, 7}}), {{4, 5}, {6, 7}});
    expectSpans(idle::speechSafetyInset({{1, 2.6}, {3, 3.4}}), {{1.15, 2.3}});
    expectSpans(idle::speechProtectionSpans({{1, 2}, {2.2, 3}, {9.9, 10}}, 10, 0.15, 0.3),
                {{0.85, 3.3}, {9.75, 10}});
}

TEST(ZoomIdleCutPlan, PlanKeepsSpeechZoomsAndInput) {
    struct Case {
        std::string name;
        Spans silent;
        std::vector<ZoomSegment> segments;
        Spans speech;
        Spans expected;
    };
    // 12 s without input: idle from 1.25 to 10.75.
    const Case cases[] = {
        {"silence inside idle", {{3, 9}}, {}, {}, {{3.15, 8.7}}},
        {"1.6 s of silence is too short after the inset", {{3, 4.6}}, {}, {}, {}},
        {"enabled zoom splits", {{2.85, 9.3}}, {segment(5, 6)}, {}, {{3, 5}, {6, 9}}},
        {"disabled zoom does not", {{2.85, 9.3}}, {segment(5, 6, false)}, {}, {{3, 9}}},
        {"touching protection leaves the cut whole", {{2.85, 9.3}}, {segment(9, 10)}, {{1, 3}}, {{3, 9}}},
        {"speech protection removes", {{2.85, 9.3}}, {}, {{4, 7.5}}, {{7.5, 9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSpans(idle::plan({}, 12, c.silent, c.segments, c.speech), c.expected);
    }
    EXPECT_TRUE(idle::plan({}, 3, {{0, 3}}, {}, {}).empty());
}

TEST(ZoomIdleCutPlan, RemappingOverCuts) {
    const Spans cuts = {{2, 4}};
    EXPECT_DOUBLE_EQ(idle::remappedTime(7, cuts), 5);
    EXPECT_DOUBLE_EQ(idle::remappedTime(3, cuts), 2);
    EXPECT_DOUBLE_EQ(idle::remappedTime(1, cuts), 1);
    EXPECT_DOUBLE_EQ(idle::remappedTime(12, {{10, 11}, {2, 4}}), 9);

    auto kept = segment(5, 8);
    kept.centerKeyframes = std::vector<ZoomPathKeyframe>{{6, 10, 20}};
    const auto result = idle::remappedSegments({segment(2.5, 3.5), kept, segment(4, 4.2)}, cuts);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_DOUBLE_EQ(result[0].start, 3);
    EXPECT_DOUBLE_EQ(result[0].end, 6);
    ASSERT_TRUE(result[0].centerKeyframes);
    EXPECT_EQ((*result[0].centerKeyframes)[0], (ZoomPathKeyframe{4, 10, 20}));
}

}  // namespace
}  // namespace doziv
