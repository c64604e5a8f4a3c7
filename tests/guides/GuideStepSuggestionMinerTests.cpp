#include "Interaction/GuideStepSuggestionMiner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace doziv {
namespace {

using Miner = GuideStepSuggestionMiner;
using Kind = GuideStepSuggestion::Kind;
using Type = ZoomTimelineEvent::EventType;

ZoomTimelineEvent event(double t, Type type, std::optional<double> x = 100, std::optional<double> y = 100) {
    return ZoomTimelineEvent::make(t, type, x, y);
}

ZoomTimelineEvent withContext(ZoomTimelineEvent e, ZoomStepCaptureContext context) {
    e.context = std::move(context);
    return e;
}

ZoomStepCaptureContext app(std::string bundle, std::optional<std::string> window = std::nullopt) {
    ZoomStepCaptureContext context;
    context.appBundleID = std::move(bundle);
    context.windowTitle = std::move(window);
    return context;
}

ZoomStepCaptureContext element(std::string bundle, std::string role, std::string label,
                               std::string window = "W") {
    auto context = app(std::move(bundle), std::move(window));
    context.axRole = std::move(role);
    context.axLabel = std::move(label);
    return context;
}

ZoomStepMarker marker(double t, std::optional<ZoomStepCaptureContext> context = std::nullopt) {
    ZoomStepMarker m;
    m.id = "m" + std::to_string(t);
    m.appearTime = t;
    m.context = std::move(context);
    return m;
}

std::vector<GuideStepSuggestion> mine(const std::vector<ZoomTimelineEvent>& events,
                                      const std::vector<ZoomStepMarker>& markers = {},
                                      const Miner::KindWeights& weights = {}, bool respect = false) {
    return Miner::mine(events, markers, Miner::defaultCap, weights, respect, [] { return false; });
}

TEST(GuideStepSuggestions, KindsAndIdentity) {
    for (Kind kind : {Kind::click, Kind::rightClick, Kind::drag, Kind::appSwitch, Kind::typing})
        EXPECT_EQ(GuideStepSuggestion::kindFromRawValue(GuideStepSuggestion::rawValue(kind)), kind);
    EXPECT_FALSE(GuideStepSuggestion::kindFromRawValue("Click"));
    GuideStepSuggestion s;
    s.time = 12.3456;
    EXPECT_EQ(s.id(), "suggestion-click-12345");
    s.kind = Kind::rightClick;
    s.time = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(s.id(), "suggestion-rightClick-0");
    s.time = 1e300;
    EXPECT_EQ(s.id(), "suggestion-rightClick-9223372036854775807");
}

TEST(GuideStepSuggestions, NothingWithoutACapOrOnceCancelled) {
    const std::vector<ZoomTimelineEvent> events = {event(1, Type::click)};
    EXPECT_TRUE(Miner::mine(events, {}, 0, {}, false, [] { return false; }).empty());
    EXPECT_TRUE(Miner::mine(events, {}, -5, {}, false, [] { return false; }).empty());
    int asked = 0;
    EXPECT_TRUE(Miner::mine(events, {}, 100, {}, false, [&] { return ++asked > 0; }).empty());
    EXPECT_EQ(asked, 1);
    // Cancellation seen late still gives nothing rather than a partial result.
    int calls = 0;
    EXPECT_TRUE(Miner::mine(events, {}, 100, {}, false, [&] { return ++calls > 3; }).empty());
    EXPECT_EQ(mine(events).size(), 1u);
}

TEST(GuideStepSuggestions, NearbyClicksMergeFromTheGroupStart) {
    const auto ctx = element("org.app", "AXButton", "Save");
    const auto other = element("org.app", "AXButton", "Cancel");
    const std::vector<ZoomTimelineEvent> pair = {withContext(event(10.0, Type::click, 100, 100), ctx),
                                                 withContext(event(10.8, Type::click, 130, 140), ctx)};
    auto result = mine(pair);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].time, 10.0);
    EXPECT_DOUBLE_EQ(result[0].score, 1.1);
    EXPECT_EQ(result[0].burstCount, 2);
    EXPECT_EQ(result[0].x, 100);

    struct Case {
        ZoomStepCaptureContext third;
        size_t expected;
    };
    for (const auto& c : {Case{ctx, 1}, Case{other, 2}}) {
        auto events = pair;
        events.push_back(withContext(event(11.3, Type::click, 600, 600), c.third));
        result = mine(events);
        ASSERT_EQ(result.size(), c.expected) << *c.third.axLabel;
        if (c.expected == 1) {
            EXPECT_EQ(result[0].burstCount, 3);
        }
    }
    // Far apart in space, another kind, or another window: never one action.
    const std::vector<ZoomTimelineEvent> apart = {
        event(1, Type::click, 0, 0), event(1.5, Type::click, 100, 0), event(1.6, Type::rightClick, 100, 0),
        withContext(event(1.7, Type::rightClick, 100, 0), app("a")),
        withContext(event(1.8, Type::rightClick, 100, 0), app("b"))};
    EXPECT_EQ(mine(apart).size(), 4u);
}

TEST(GuideStepSuggestions, MergedScoresStopAtTheLimit) {
    std::vector<ZoomTimelineEvent> events;
    for (int i = 0; i < 12; ++i) events.push_back(event(i * 0.1, Type::click));
    const auto result = mine(events);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_DOUBLE_EQ(result[0].score, 1.8);
    EXPECT_EQ(result[0].burstCount, 12);
}

TEST(GuideStepSuggestions, ClickThatBeganADragBelongsToTheDrag) {
    auto drag = event(6.0, Type::dragEnd, 500, 400);
    drag.start = 5.0;
    auto seed = event(4.9, Type::click, 10, 10);
    auto result = mine({drag, seed});
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].kind, Kind::drag);
    EXPECT_EQ(result[0].x, 500);
    EXPECT_DOUBLE_EQ(result[0].score, 1.4);

    seed.guideStepExcluded = true;
    EXPECT_TRUE(Miner::mine({drag, seed}, {}, 100, {}, true, {}).empty());
    EXPECT_EQ(Miner::mine({drag, seed}, {}, 100, {}, false, {}).size(), 1u);

    // Two drags near one click: the first in input order claims it, the second falls back to another.
    auto second = event(6.5, Type::dragEnd, 900, 900);
    second.start = 5.05;
    auto spare = event(5.2, Type::click, 300, 300);
    result = mine({drag, second, seed, spare});
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].kind, Kind::drag);
    EXPECT_EQ(result[1].kind, Kind::drag);
    // With no spare click the second drag claims nothing and the seed is not shown twice.
    result = mine({drag, second, seed});
    EXPECT_EQ(result.size(), 2u);
}

TEST(GuideStepSuggestions, TypingFindsTheClickThatFocusedIt) {
    const auto keys = [](std::vector<ZoomTimelineEvent> events) {
        for (double t : {20.0, 20.5, 21.0})
            events.push_back(event(t, Type::keystroke, std::nullopt, std::nullopt));
        return events;
    };
    struct Case {
        const char* name;
        std::vector<ZoomTimelineEvent> events;
        bool typed;
    };
    auto switchBetween = event(18.0, Type::appSwitch, 0, 0);
    const Case cases[] = {
        {"click 3 s before", keys({event(17.0, Type::click, 40, 50)}), true},
        {"click 5.1 s before", keys({event(14.9, Type::click, 40, 50)}), false},
        {"application switch between", keys({event(17.0, Type::click, 40, 50), switchBetween}), false},
        {"no click", keys({}), false},
    };
    for (const auto& c : cases) {
        const auto result = mine(c.events);
        const auto typing = std::find_if(result.begin(), result.end(),
                                         [](const GuideStepSuggestion& s) { return s.kind == Kind::typing; });
        EXPECT_EQ(typing != result.end(), c.typed) << c.name;
        if (typing != result.end()) {
            EXPECT_EQ(typing->time, 20.0);
            EXPECT_EQ(typing->x, 40);
            EXPECT_EQ(typing->y, 50);
            EXPECT_DOUBLE_EQ(typing->score, 1.2);
        }
    }
    const std::vector<ZoomTimelineEvent> twoKeys = {event(17, Type::click), event(20, Type::keystroke),
                                                    event(20.5, Type::keystroke)};
    EXPECT_EQ(mine(twoKeys).size(), 1u);
}

TEST(GuideStepSuggestions, ScrollingDemotesAndThenBoostsOnce) {
    const std::vector<ZoomTimelineEvent> events = {
        event(1.0, Type::scroll),        event(2.0, Type::scroll),
        event(3.0, Type::scroll),        event(2.5, Type::click, 0, 0),  // inside the run
        event(4.0, Type::click, 500, 0),                                 // first after it
        event(4.5, Type::click, 1000, 0)};                               // second after it
    const auto result = mine(events);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_DOUBLE_EQ(result[0].score, 0.7);
    EXPECT_DOUBLE_EQ(result[1].score, 1.2);
    EXPECT_DOUBLE_EQ(result[2].score, 1.0);
    EXPECT_EQ(Miner::scrollRuns(events), (std::vector<std::pair<double, double>>{{1.0, 3.0}}));
    EXPECT_EQ(Miner::scrollRuns({event(0, Type::scroll), event(1.5, Type::scroll), event(3.1, Type::scroll)}),
              (std::vector<std::pair<double, double>>{{0, 1.5}, {3.1, 3.1}}));
}

TEST(GuideStepSuggestions, KindWeightsAreClamped) {
    const std::vector<ZoomTimelineEvent> events = {
        event(1, Type::click, 0, 0), event(5, Type::rightClick, 0, 0), event(9, Type::dragEnd, 0, 0)};
    const auto result =
        mine(events, {}, {{Kind::click, 2.0}, {Kind::rightClick, 0.1}, {Kind::drag, std::nan("")}});
    ASSERT_EQ(result.size(), 3u);
    EXPECT_DOUBLE_EQ(result[0].score, 1.25);
    EXPECT_DOUBLE_EQ(result[1].score, 1.1 * 0.75);
    EXPECT_DOUBLE_EQ(result[2].score, 1.4);
}

TEST(GuideStepSuggestions, ExistingMarkersCoverOrBoost) {
    struct Case {
        double clickTime;
        std::optional<ZoomStepCaptureContext> markerContext;
        std::optional<double> score;  // absent: covered and dropped
    };
    const Case cases[] = {
        {11.5, std::nullopt, std::nullopt},
        {8.5, std::nullopt, std::nullopt},
        {11.6, std::nullopt, 1.15},
        {19.9, std::nullopt, 1.15},
        {20.5, std::nullopt, 1.0},
        {11.0, app("org.other"), 1.0},
        {11.0, app("org.app"), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = mine({withContext(event(c.clickTime, Type::click), app("org.app"))},
                                 {marker(10.0, c.markerContext)});
        ASSERT_EQ(result.size(), c.score ? 1u : 0u) << c.clickTime;
        if (c.score) {
            EXPECT_DOUBLE_EQ(result[0].score, *c.score) << c.clickTime;
        }
        EXPECT_EQ(Miner::isCovered(c.clickTime, app("org.app"), {marker(10.0, c.markerContext)}), !c.score);
    }
}

TEST(GuideStepSuggestions, ANewWindowTitleIsANavigationBoundary) {
    const std::vector<ZoomTimelineEvent> events = {
        withContext(event(20, Type::click, 0, 0), app("a", "Inbox")),
        withContext(event(40, Type::click, 0, 0), app("a", "Inbox")),
        withContext(event(60, Type::click, 0, 0), app("a", "Compose"))};
    auto result = mine(events);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_FALSE(result[0].navigationBoundary);
    EXPECT_FALSE(result[1].navigationBoundary);
    EXPECT_TRUE(result[2].navigationBoundary);
    EXPECT_DOUBLE_EQ(result[2].score, 1.3);
    // A titled marker before the first suggestion sets the title it is compared with.
    result = mine(events, {marker(0, app("a", "Settings"))});
    EXPECT_TRUE(result[0].navigationBoundary);
}

TEST(GuideStepSuggestions, TheBestWithinTheCapComeBackInTimeOrder) {
    std::vector<ZoomTimelineEvent> events;
    for (int i = 0; i < 150; ++i)
        events.push_back(event(i * 10.0, i % 3 == 0 ? Type::dragEnd : Type::click, 0, 0));
    const auto result = Miner::mine(events, {}, 100, {}, false, {});
    ASSERT_EQ(result.size(), 100u);
    EXPECT_EQ(std::count_if(result.begin(), result.end(), [](const auto& s) { return s.kind == Kind::drag; }),
              50);
    EXPECT_TRUE(std::is_sorted(result.begin(), result.end(),
                               [](const auto& a, const auto& b) { return a.time < b.time; }));
    // Clicks tie on score: the 50 earliest of them are kept (the last at 740 s).
    EXPECT_EQ(result.back().time, 1470.0);
    EXPECT_EQ(std::count_if(result.begin(), result.end(),
                            [](const auto& s) { return s.kind == Kind::click && s.time > 740.0; }),
              0);
}

TEST(GuideStepSuggestions, InputOrderAndBrokenValuesDoNotMatter) {
    const std::vector<ZoomTimelineEvent> ordered = {
        event(1, Type::click, 0, 0), event(3, Type::click, 400, 0), event(5, Type::keystroke),
        event(5.5, Type::keystroke), event(6, Type::keystroke),     event(9, Type::rightClick, 20, 20)};
    std::vector<ZoomTimelineEvent> shuffled = {ordered[5], ordered[2], ordered[1],
                                               ordered[4], ordered[0], ordered[3]};
    const auto expected = mine(ordered);
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(mine(shuffled), expected);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    shuffled.push_back(event(nan, Type::click, 0, 0));
    shuffled.push_back(event(inf, Type::scroll));
    shuffled.push_back(event(2, Type::click, nan, 0));
    auto badDrag = event(1e18, Type::dragEnd, inf, 0);
    badDrag.start = nan;
    shuffled.push_back(badDrag);
    EXPECT_EQ(mine(shuffled, {marker(nan)}), expected);
}

TEST(GuideStepSuggestions, ContextBoundariesAndIdentity) {
    const std::vector<ZoomTimelineEvent> events = {withContext(event(3, Type::click), app("b")),
                                                   withContext(event(1, Type::click), app("a")),
                                                   event(2, Type::click),
                                                   withContext(event(4, Type::click), app("b", "Doc")),
                                                   event(5, Type::appSwitch),
                                                   withContext(event(6, Type::click), app("c"))};
    EXPECT_EQ(Miner::contextBoundaryTimes(events), (std::vector<double>{3, 5}));
    const std::vector<double> boundaries = {3, 5};
    EXPECT_TRUE(Miner::hasBoundary(boundaries, 2, 3));
    EXPECT_FALSE(Miner::hasBoundary(boundaries, 3, 4.9));
    EXPECT_FALSE(Miner::hasBoundary(boundaries, 5, 100));

    const auto field = element("a", "AXTextArea", "Body", "Draft");
    auto sameWindow = element("a", "AXTextArea", "Other label", "Draft");
    EXPECT_TRUE(Miner::sameElementIdentity(&field, &sameWindow));
    auto button = element("a", "AXButton", "Send");
    auto otherButton = element("a", "AXButton", "Send", "Other window");
    EXPECT_TRUE(Miner::sameElementIdentity(&button, &otherButton));
    otherButton.axLabel.reset();
    EXPECT_FALSE(Miner::sameElementIdentity(&button, &otherButton));
    EXPECT_FALSE(Miner::sameElementIdentity(&button, nullptr));
    const auto unknown = ZoomStepCaptureContext{};
    EXPECT_FALSE(Miner::sameElementIdentity(&unknown, &unknown));
    EXPECT_FALSE(Miner::knownContextChange(&unknown, &button));
}

}  // namespace
}  // namespace doziv
