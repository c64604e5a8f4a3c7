#include "AutoZoom/AutomaticZoomGenerator.h"
#include "AutoZoom/ZoomGenerationPass.h"
#include "autozoom/GenerationFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace doziv {
namespace {

using test::documentWith;
using test::event;
using test::EventType;
using test::rectEvent;

ZoomSegmentGeneratorReport run(std::vector<ZoomTimelineEvent> events,
                               const ZoomSegmentGeneratorPolicy& policy,
                               std::optional<double> hint = std::nullopt,
                               ZoomCaptureInfo capture = test::displayCapture()) {
    return AutomaticZoomGenerator().generateWithReport(documentWith(std::move(events), capture), policy,
                                                       hint);
}

ZoomTimelineEvent click(double t, double x, double y) {
    return event(t, EventType::click, x, y);
}

TEST(ZoomGenerationOrder, PausesOpenBeforeTheyCloseAndTheRestKeepsItsRecordedOrder) {
    const std::vector<ZoomTimelineEvent> recorded{
        event(2, EventType::keystroke), event(3.0005, EventType::pauseStart), event(3.0, EventType::pauseEnd),
        event(1, EventType::click),     event(2, EventType::pauseStart),      event(2, EventType::click)};
    const auto ordered = AutomaticZoomGenerator::eventsOrderedForGeneration(recorded);
    const std::vector<std::pair<double, EventType>> expected{
        {1, EventType::click}, {2, EventType::pauseStart},      {2, EventType::keystroke},
        {2, EventType::click}, {3.0005, EventType::pauseStart}, {3.0005, EventType::pauseEnd}};
    ASSERT_EQ(ordered.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(ordered[i].t, expected[i].first) << i;
        EXPECT_EQ(ordered[i].type, expected[i].second) << i;
    }
}

TEST(ZoomGeneration, AClickZoomsWithItsRampAndInactivityTail) {
    const auto report = run({click(2, 960, 540)}, test::policy());
    ASSERT_EQ(report.segments.size(), 1u);
    const auto& zoom = report.segments[0];
    EXPECT_DOUBLE_EQ(zoom.start, 1.7);  // 0.3 s ramp before the click
    EXPECT_DOUBLE_EQ(zoom.end, 3.6);    // 1.2 s of inactivity and a 0.4 s zoom-out
    EXPECT_EQ(zoom.scale, 1.8);
    EXPECT_EQ(zoom.center, (ZoomPoint{960, 540}));
    EXPECT_EQ(test::ruleOf(zoom), "click");
    EXPECT_EQ(zoom.otherFields.value("motion", ""), "soft");
    EXPECT_EQ(report.effectivePeakScale, 1.8);
    EXPECT_TRUE(report.suppressedByReason.empty());

    // A second click within the debounce changes nothing, not even the end.
    const auto debounced = run({click(2, 960, 540), click(2.1, 1000, 560)}, test::policy());
    ASSERT_EQ(debounced.segments.size(), 1u);
    EXPECT_EQ(debounced.segments[0].end, zoom.end);
    EXPECT_EQ(debounced.segments[0].center, zoom.center);
}

TEST(ZoomGeneration, AClickInsideTheComfortAreaExtendsTheZoom) {
    const auto extended = run({click(2, 960, 540), click(2.5, 1000, 560)}, test::policy());
    ASSERT_EQ(extended.segments.size(), 1u);
    EXPECT_EQ(test::ruleOf(extended.segments[0]), "clickExtended");
    EXPECT_DOUBLE_EQ(extended.segments[0].end, 4.1);

    const auto right =
        run({event(2, EventType::rightClick, 960, 540), click(2.5, 1000, 560)}, test::policy(true));
    ASSERT_EQ(right.segments.size(), 1u);
    EXPECT_EQ(test::ruleOf(right.segments[0]), "rightClick");
}

TEST(ZoomGeneration, EdgeCasesOfTheEventPass) {
    struct Case {
        const char* name;
        std::vector<ZoomTimelineEvent> events;
        std::optional<double> hint;
        size_t segments;
    };
    std::vector<ZoomTimelineEvent> samplesOnly;
    for (int i = 0; i < 40; ++i)
        samplesOnly.push_back(event(0.25 * i, EventType::cursorSample, 10.0 * i, 300));
    const std::vector<Case> cases{
        {"a zoom opening at the recording's end", {click(5, 500, 500)}, 5.0, 0},
        {"a zoom opening just before it", {click(4.9, 500, 500)}, 5.0, 1},
        {"only cursor samples", samplesOnly, 10.0, 0},
        {"a pause that never ends hides nothing",
         {event(1, EventType::pauseStart), click(2, 500, 500)},
         {},
         1},
        {"a click inside a pause",
         {event(1, EventType::pauseStart), click(2, 500, 500), event(3, EventType::pauseEnd)},
         {},
         0},
        {"typing without a click",
         {event(5, EventType::keystroke), event(5.3, EventType::keystroke), event(5.6, EventType::keystroke)},
         {},
         0},
    };
    for (const auto& c : cases) {
        const auto report = run(c.events, test::policy(true), c.hint);
        EXPECT_EQ(report.segments.size(), c.segments) << c.name;
        EXPECT_EQ(report.effectivePeakScale, 1.8) << c.name;
        EXPECT_TRUE(report.suppressedByReason.empty()) << c.name;
    }
    const auto empty = run({}, test::policy(true));
    EXPECT_TRUE(empty.segments.empty());
    EXPECT_FALSE(empty.effectivePeakScale);
}

TEST(ZoomGeneration, DwellPreRollNeedsHalfASecondStillAndAPointingHandWhenShapesAreKnown) {
    using Pass = ZoomGenerationPass;
    const Point p{500, 500};
    auto still = [&](double from) {
        std::vector<Pass::DwellSample> samples;
        for (double t = from; t <= 2.0001; t += 0.05) samples.push_back({t, p});
        return samples;
    };
    struct Case {
        const char* name;
        std::vector<Pass::ShapeSample> shapes;
        std::vector<Pass::DwellSample> samples;
        double expected;
    };
    auto farAt = [&](double t) {
        auto samples = still(1.0);
        for (auto& s : samples)
            if (std::abs(s.t - t) < 1e-9) s.point = {509, 500};
        return samples;
    };
    const std::vector<Case> cases{
        {"no shapes recorded, a second still", {}, still(1.0), 0.6},
        {"0.55 s still", {}, still(1.45), 0.55},
        {"0.4 s still", {}, still(1.6), 0},
        {"arrow cursor", {{0.5, ZoomCursorShape::arrow}}, still(1.0), 0},
        {"pointing hand", {{0.5, ZoomCursorShape::pointingHand}}, still(1.0), 0.6},
        {"moved 9 px 0.3 s before", {}, farAt(1.7), 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Pass::dwellPreRollSeconds(c.shapes, c.samples, 2.0, p), c.expected, 1e-9) << c.name;
}

// The look-ups search by bisection; they must answer as a scan from the newest entry would.
TEST(ZoomGeneration, BisectedLookupsAnswerAsAPlainScan) {
    using Pass = ZoomGenerationPass;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> step(0, 0.2), jitter(-6, 6), when(-1, 40);
    std::uniform_int_distribution<int> shapeOf(0, 7);
    for (int round = 0; round < 50; ++round) {
        std::vector<Pass::ShapeSample> shapes;
        std::vector<Pass::DwellSample> samples;
        double t = 0;
        Point p{500, 500};
        for (int i = 0; i < 300; ++i) {
            t += step(random);
            if (i % 40 == 0) p = {p.x + 30, p.y};
            samples.push_back({t, {p.x + jitter(random), p.y + jitter(random)}});
            shapes.push_back({t, static_cast<ZoomCursorShape>(shapeOf(random) == 0 ? 2 : shapeOf(random))});
        }
        for (int probe = 0; probe < 40; ++probe) {
            const double at = when(random);
            std::optional<ZoomCursorShape> linearShape;
            for (const auto& s : shapes)
                if (s.t <= at) linearShape = s.shape;
            EXPECT_EQ(Pass::latestShape(shapes, at), linearShape);

            const Point target = samples[size_t(probe * 7) % samples.size()].point;
            double linear = 0;
            if (linearShape == ZoomCursorShape::pointingHand) {
                std::optional<double> start;
                for (auto it = samples.rbegin(); it != samples.rend(); ++it) {
                    if (it->t > at) continue;
                    if (it->t < at - 1.1 || std::hypot(it->point.x - target.x, it->point.y - target.y) > 8)
                        break;
                    start = it->t;
                }
                if (start && at - *start >= 0.5) linear = std::min(at - *start, 0.6);
            }
            EXPECT_EQ(Pass::dwellPreRollSeconds(shapes, samples, at, target), linear);
        }
    }
}

TEST(ZoomGeneration, TypingAfterAClickZoomsOnTheClickAndInAFieldFramesTheField) {
    const std::vector<ZoomTimelineEvent> keys{
        event(5.0, EventType::keystroke), event(5.3, EventType::keystroke), event(5.6, EventType::keystroke)};
    auto afterClick = keys;
    afterClick.insert(afterClick.begin(), click(1, 500, 500));
    const auto typed = run(afterClick, test::policy(true));
    ASSERT_EQ(typed.segments.size(), 2u);
    const auto& typing = typed.segments[1];
    EXPECT_EQ(test::ruleOf(typing), "typing");
    EXPECT_EQ(typing.center, (ZoomPoint{500, 500}));
    EXPECT_DOUBLE_EQ(typing.start, 4.7);  // opened at the first keystroke
    EXPECT_DOUBLE_EQ(typing.end, 8.0);    // typing keeps a zoom 2 s after the last key

    auto inField = afterClick;
    inField.insert(inField.begin() + 1, rectEvent(4.9, EventType::focusRegion, 600, 500, 300, 30));
    const auto framed = run(inField, test::policy(true));
    ASSERT_EQ(framed.segments.size(), 2u);
    const auto& field = framed.segments[1];
    EXPECT_EQ(field.framingTarget, "field");
    EXPECT_EQ(field.center, (ZoomPoint{750, 515}));
    EXPECT_EQ(field.scale, 1.8);
    EXPECT_DOUBLE_EQ(field.start, 4.9);  // never before the field had the focus
}

TEST(ZoomGeneration, ALostFocusEndsTheFieldZoomAlreadyEmitted) {
    auto lost = event(6.5, EventType::focusRegion);
    lost.focusObservation = ZoomFocusObservation{std::nullopt, true};
    const auto report =
        run({rectEvent(3, EventType::focusRegion, 600, 500, 300, 30), event(4.0, EventType::keystroke),
             event(4.2, EventType::keystroke), event(4.4, EventType::keystroke), lost},
            test::policy(true));
    ASSERT_EQ(report.segments.size(), 1u);
    EXPECT_EQ(report.segments[0].framingTarget, "field");
    EXPECT_DOUBLE_EQ(report.segments[0].start, 3.7);
    EXPECT_EQ(report.segments[0].end, 6.5);
}

TEST(ZoomGeneration, LongScrollingRemovesOrEndsTheZoom) {
    struct Case {
        const char* name;
        std::vector<double> scrolls;
        std::vector<std::pair<double, double>> spans;
    };
    const std::vector<Case> cases{
        {"a long run from the click's start", {1.2, 1.5, 1.8, 2.1, 2.4, 2.8}, {}},
        {"a long run starting later", {1.6, 1.9, 2.2, 2.5, 2.8, 3.2}, {{0.7, 2.0}}},
        {"a pause over a second starts a new run", {1.6, 2.0, 3.15, 3.5, 4.0, 4.5}, {{0.7, 6.1}}},
    };
    for (const auto& c : cases) {
        std::vector<ZoomTimelineEvent> events{click(1, 960, 540)};
        for (double t : c.scrolls) events.push_back(event(t, EventType::scroll, 960, 540));
        const auto report = run(events, test::policy(true));
        ASSERT_EQ(report.segments.size(), c.spans.size()) << c.name;
        for (size_t i = 0; i < c.spans.size(); ++i) {
            EXPECT_DOUBLE_EQ(report.segments[i].start, c.spans[i].first) << c.name;
            EXPECT_DOUBLE_EQ(report.segments[i].end, c.spans[i].second) << c.name;
        }
    }
}

TEST(ZoomGeneration, AMenuSoonAfterARightClickReframesTheZoom) {
    for (const auto& [at, framed] : std::vector<std::pair<double, bool>>{{2.0, true}, {3.0, false}}) {
        const auto report = run({event(1, EventType::rightClick, 800, 400),
                                 rectEvent(at, EventType::menuRegion, 800, 400, 200, 300)},
                                test::policy(true));
        ASSERT_EQ(report.segments.size(), 1u) << at;
        EXPECT_EQ(report.segments[0].framingTarget == "menu", framed) << at;
        EXPECT_EQ(report.segments[0].center, (framed ? ZoomPoint{900, 550} : ZoomPoint{800, 400})) << at;
    }
}

TEST(ZoomGeneration, ApplicationSwitchesEndZoomsAndFrameTheNewWindow) {
    const auto window = [](double t) { return rectEvent(t, EventType::appSwitch, 300, 300, 600, 400); };
    const auto byClick = run({click(1, 500, 500), window(1.2)}, test::policy(true));
    ASSERT_EQ(byClick.segments.size(), 1u);
    EXPECT_DOUBLE_EQ(byClick.segments[0].end, 2.6);
    EXPECT_FALSE(byClick.segments[0].framingTarget);

    const auto unexplained = run({click(1, 1500, 900), window(2.0)}, test::policy(true));
    ASSERT_EQ(unexplained.segments.size(), 2u);
    EXPECT_DOUBLE_EQ(unexplained.segments[0].end, 1.7);  // ended at the switch, then cut at the next zoom
    EXPECT_EQ(test::ruleOf(unexplained.segments[1]), "appSwitch");
    EXPECT_EQ(unexplained.segments[1].framingTarget, "window");
    EXPECT_EQ(unexplained.segments[1].center, (ZoomPoint{600, 500}));

    auto windowCapture = test::displayCapture();
    windowCapture.mode = ZoomCaptureInfo::CaptureMode::window;
    const auto single =
        run({click(1, 1500, 900), window(2.0)}, test::policy(true), std::nullopt, windowCapture);
    ASSERT_EQ(single.segments.size(), 1u);
    EXPECT_DOUBLE_EQ(single.segments[0].end, 2.6);
}

TEST(ZoomGeneration, APointerHeldToTheEndHoldsTheZoomToTheRecordingsEnd) {
    std::vector<ZoomTimelineEvent> events{event(1, EventType::holdStart, 500, 500)};
    for (int i = 1; i <= 6; ++i)
        events.push_back(event(1 + 0.5 * i, EventType::pathSample, 500 + 40.0 * i, 500));
    const auto report = run(events, test::policy(), 5.0);
    ASSERT_EQ(report.segments.size(), 1u);
    EXPECT_TRUE(report.segments[0].isFollowPath());
    EXPECT_EQ(test::ruleOf(report.segments[0]), "hold");
    EXPECT_DOUBLE_EQ(report.segments[0].end, 5.4);
    EXPECT_EQ(report.segments[0].center, (ZoomPoint{740, 500}));
}

TEST(ZoomGenerationReport, GuardsOnShortRecordingsKeepOnlyFollowedPointers) {
    std::vector<ZoomTimelineEvent> events{click(0.5, 300, 300), event(3, EventType::holdStart, 1200, 500)};
    for (int i = 1; i <= 4; ++i)
        events.push_back(event(3 + 0.3 * i, EventType::pathSample, 1200 + 40.0 * i, 500));
    events.push_back(event(4.5, EventType::holdEnd, 1360, 500));
    const auto guards = test::policy(false, false, true);
    const auto shortOne = run(events, guards, 5.0);
    ASSERT_EQ(shortOne.segments.size(), 1u);
    EXPECT_TRUE(shortOne.segments[0].isFollowPath());
    EXPECT_EQ(shortOne.suppressedByReason, (std::map<std::string, int64_t>{{"shortRecording", 1}}));
    const auto longer = run(events, guards, 6.0);
    EXPECT_EQ(longer.segments.size(), 2u);
    EXPECT_TRUE(longer.suppressedByReason.empty());
}

TEST(ZoomGenerationReport, ChurnCountsTheClicksOfTheOrderedLogAndPacingCountsRemovedZooms) {
    // Recorded out of order, with other events between: the churn positions must name the ordered clicks.
    const std::vector<ZoomTimelineEvent> recorded{
        click(2.8, 1444, 500), event(0.2, EventType::cursorSample, 10, 10),
        click(2.2, 1200, 500), event(0.1, EventType::keystroke),
        click(1.6, 800, 500),  event(9, EventType::cursorSample, 10, 10),
        click(1.0, 100, 500)};
    const auto guarded = run(recorded, test::policy(false, false, true), 20.0);
    EXPECT_TRUE(guarded.segments.empty());
    EXPECT_EQ(guarded.suppressedByReason, (std::map<std::string, int64_t>{{"churn", 4}}));
    const auto unguarded = run(recorded, test::policy(false, false, false), 20.0);
    EXPECT_FALSE(unguarded.segments.empty());
    EXPECT_TRUE(unguarded.suppressedByReason.empty());

    // Two short zooms on different targets 0.27 s apart: the longer one (a key kept it 0.03 s longer) stays.
    const auto paced = run({click(1, 300, 300), event(1.03, EventType::keystroke), click(3.2, 1600, 800)},
                           test::policy(false, true, false));
    ASSERT_EQ(paced.segments.size(), 1u);
    EXPECT_EQ(paced.segments[0].center, (ZoomPoint{300, 300}));
    EXPECT_EQ(paced.suppressedByReason, (std::map<std::string, int64_t>{{"pacing", 1}}));
}

TEST(ZoomGenerationReport, ReasonsAreListedInTheirOrder) {
    const std::vector<std::string_view> expected{"pacing", "churn", "repeatTarget", "shortRecording",
                                                 "emptyTarget"};
    EXPECT_EQ(std::vector<std::string_view>(AutomaticZoomGenerator::allSuppressionReasons.begin(),
                                            AutomaticZoomGenerator::allSuppressionReasons.end()),
              expected);
}

TEST(ZoomGenerationReport, OutlandishTimesNeitherFailNorGrow) {
    // A log claiming an event a billion seconds in: one zoom, nothing held per second of the claim.
    const auto far =
        run({click(1, 500, 500), click(1e9, 600, 600)}, test::policy(true, true, true, true), 1e9 + 5);
    ASSERT_EQ(far.segments.size(), 2u);
    EXPECT_DOUBLE_EQ(far.segments[1].start, 1e9 - 0.3);
    // An event whose time is no number has no place on the timeline and takes no zoom with it.
    const auto nan =
        run({click(std::nan(""), 600, 600), click(2, 600, 600)}, test::policy(true, true, true, true));
    ASSERT_EQ(nan.segments.size(), 1u);
    EXPECT_DOUBLE_EQ(nan.segments[0].end, 3.6);
}

}  // namespace
}  // namespace doziv
