#include "TimelineFixture.h"

#include "ZoomTimeline/ZoomCaptureInfo.h"
#include "ZoomTimeline/ZoomCursorRun.h"
#include "ZoomTimeline/ZoomTimelineInfo.h"

#include <gtest/gtest.h>

namespace doziv::test {
namespace {

using Type = ZoomTimelineEvent::EventType;

const char* kClick = R"({"t":1,"type":"click","x":10,"y":20})";

ZoomTimelineInfo timelineWithEvents(const std::string& events) {
    return ZoomTimelineInfo::fromJson(
        Json::parse(R"({"epoch":"hostTimeAtStart","pauseExcluded":true,"events":[)" + events + "]}"));
}

TEST(ZoomTimelineEvents, BareTimelineReadsAndWritesBackExactlyItsThreeKeys) {
    auto info = timelineWithEvents("");
    EXPECT_TRUE(info.events.empty());
    EXPECT_FALSE(info.overlayStyle);
    EXPECT_FALSE(info.cursorExcludedFromCapture);
    EXPECT_EQ(info.toJson(), Json::parse(R"({"epoch":"hostTimeAtStart","pauseExcluded":true,"events":[]})"));
}

TEST(ZoomTimelineEvents, UnreadableEventsAreSkippedAndTheRestKeepTheirOrder) {
    struct Case {
        const char* middle;
        bool kept;
    };
    const std::vector<Case> cases = {
        {R"({"t":2,"type":"teleport"})", false},
        {R"({"type":"click"})", false},
        {R"({"t":2})", false},
        {R"({"t":"2","type":"click"})", false},
        {R"({"t":2,"type":"click","x":"10"})", false},
        {R"({"t":2,"type":"click","x":null})", true},
        {R"({"t":2,"type":"cursorStyle","cursorStyle":{"highlight":true}})", false},
        {R"({"t":2,"type":"focusRegion","focusObservation":{"targetID":"a"}})", false},
        {R"({"t":2,"type":"stepMark","context":{"axX":"left"}})", false},
        {R"({"t":2,"type":"appSwitch","appSwitchActivationRect":{"x":1}})", false},
        {R"({"t":2,"type":"cursorSample","shape":"spinner"})", false},
        {R"({"t":2,"type":"keystroke","w":5})", true},
        {R"({"t":2,"type":"click","extra":{"deep":[1,2]}})", true},
        {R"(17)", false},
        {R"(null)", false},
    };
    for (const auto& c : cases) {
        auto info =
            timelineWithEvents(std::string(kClick) + "," + c.middle + "," + R"({"t":0.5,"type":"scroll"})");
        ASSERT_EQ(info.events.size(), c.kept ? 3u : 2u) << c.middle;
        EXPECT_EQ(info.events.front().type, Type::click) << c.middle;
        EXPECT_EQ(info.events.back().type, Type::scroll) << c.middle;
        EXPECT_EQ(info.events.back().t, 0.5) << "events are not reordered";
    }
}

TEST(ZoomTimelineEvents, TimelineFailsOnlyForItsOwnRequiredKeys) {
    for (const char* text :
         {R"({"epoch":"hostTimeAtStart","pauseExcluded":true})",
          R"({"epoch":"hostTimeAtStart","pauseExcluded":true,"events":{}})",
          R"({"pauseExcluded":true,"events":[]})", R"({"epoch":"x","pauseExcluded":1,"events":[]})"})
        EXPECT_THROW(ZoomTimelineInfo::fromJson(Json::parse(text)), JsonError) << text;
    auto info = ZoomTimelineInfo::fromJson(Json::parse(
        R"({"epoch":"other","pauseExcluded":false,"events":[],"overlayStyle":3,"cursorExcludedFromCapture":"no"})"));
    EXPECT_EQ(info.epoch, "other");
    EXPECT_FALSE(info.overlayStyle);
    EXPECT_FALSE(info.cursorExcludedFromCapture);
    auto badOverrides = ZoomTimelineInfo::fromJson(Json::parse(
        R"({"epoch":"e","pauseExcluded":true,"events":[],"overlayStyle":{"cursorStyleOverrides":["shadow"]}})"));
    EXPECT_FALSE(badOverrides.overlayStyle);
}

TEST(ZoomTimelineEvents, OptionalFieldsWriteOnlyWhenPresentAndMemoryOnlyOnesNever) {
    auto event = ZoomTimelineEvent::make(1, Type::click, 10, 20);
    event.guideStepExcluded = false;
    event.cursorRun = ZoomCursorRun{0, 5, true};
    event.isSyntheticPointerClick = true;
    const Json json = event.toJson();
    EXPECT_EQ(json, Json::parse(R"({"t":1,"type":"click","x":10,"y":20,"guideStepExcluded":false})"));
    auto back = ZoomTimelineEvent::fromJson(json);
    EXPECT_FALSE(back.cursorRun);
    EXPECT_FALSE(back.isSyntheticPointerClick);
    EXPECT_EQ(back.guideStepExcluded, false);
}

TEST(ZoomTimelineEvents, StreamedEventTextEqualsTheTreeWriter) {
    ZoomTimelineInfo info;
    auto full = ZoomTimelineEvent::make(1.25, Type::stepMark, 10, 20);
    full.label = "⌘ \"K\"/";
    full.start = 0.5;
    full.shape = ZoomCursorShape::resizeUpDown;
    full.cursorVisible = true;
    full.cursorAnimationTime = 1.25;
    full.w = 3;
    full.h = 4;
    ZoomStepCaptureContext context;
    context.appBundleID = "org.example";
    context.axX = 1.5;
    full.context = context;
    full.guideStepExcluded = true;
    full.sourceInteractionTime = 1.1;
    full.appSwitchActivationRect = ZoomPixelRect{1, 2, 3, 4};
    full.focusObservation = ZoomFocusObservation{"t", false};
    full.secure = true;
    full.cursorStyle =
        ZoomCursorDecorationStyle{true, "pulse", {1, 0, 0, 1}, 30, 0.5, 2, true, {0, 0, 1, 1}, 1.5, 2};
    info.events = {full, ZoomTimelineEvent::make(0.1, Type::pauseStart)};
    std::string streamed;
    info.appendEventsJson(streamed);
    EXPECT_EQ(streamed, json::dump(info.toJson()["events"]));

    info.events[0].x = std::numeric_limits<double>::infinity();
    std::string refused;
    EXPECT_THROW(info.appendEventsJson(refused), JsonError);
}

TEST(ZoomTimelineEvents, StandingStepMarksAndPinsNeverGoBelowZero) {
    auto info = timelineWithEvents(
        R"({"t":1,"type":"stepMark"},{"t":2,"type":"stepMarkUndo"},{"t":3,"type":"stepMarkUndo"},{"t":4,"type":"stepMark"},
           {"t":5,"type":"agentPinRemoved"},{"t":6,"type":"agentPin"})");
    EXPECT_EQ(info.standingStepMarkCount(), 1);
    EXPECT_EQ(info.standingAgentPinCount(), 1);
    EXPECT_FALSE(ZoomTimelineEvent::make(0, Type::click).isRightCursorClick());
    EXPECT_FALSE(ZoomTimelineEvent::make(0, Type::cursorClick).isRightCursorClick());
    EXPECT_TRUE(ZoomTimelineEvent::make(0, Type::rightClick).isRightCursorClick());
    EXPECT_TRUE(ZoomTimelineEvent::make(0, Type::cursorRightClick).isRightCursorClick());
}

TEST(ZoomCaptureInfoRecord, StrictReadingAndTheFiveKeyForm) {
    const Json base =
        Json::parse(R"({"mode":"display","displayID":1,"masterRect":{"x":0,"y":0,"width":1920,"height":1080},
        "outputSize":{"width":1920,"height":1080},"coordinateSpace":"displayTopLeftEvenPixels"})");
    EXPECT_EQ(ZoomCaptureInfo::fromJson(base).toJson(), base);
    struct Case {
        const char* key;
        Json value;
        bool reads;
    };
    for (const auto& c : {Case{"mode", "screen", false}, Case{"displayID", -1, false},
                          Case{"displayID", 4294967296.0, false}, Case{"displayID", 4294967295u, true},
                          Case{"outputSize", Json{{"width", 1920.5}, {"height", 1080}}, false},
                          Case{"displayBackingScale", nullptr, true}, Case{"includeWatermark", "yes", false},
                          Case{"masterRect", Json{{"x", 0}, {"y", 0}, {"width", 1}}, false}}) {
        Json json = base;
        json[c.key] = c.value;
        if (c.reads)
            EXPECT_NO_THROW(ZoomCaptureInfo::fromJson(json)) << c.key << " " << c.value.dump();
        else
            EXPECT_THROW(ZoomCaptureInfo::fromJson(json), JsonError) << c.key << " " << c.value.dump();
    }
}

TEST(ZoomOverlayStyleRecord, DecorationsApplyUnderHandSetOverrides) {
    ZoomOverlayStyle style;
    style.highlightColor = ZoomColor{0, 1, 0, 1};
    style.overrideCursorStyle({ZoomCursorStyleProperty::color});
    ZoomCursorDecorationStyle decoration{true, "pulse", {1, 0, 0, 1}, 40, 0.8, 3, true, {0, 0, 1, 1}, 1.5, 2};
    auto applied = decoration.applying(style);
    EXPECT_EQ(applied.highlightColor, (ZoomColor{0, 1, 0, 1}));
    EXPECT_EQ(applied.highlightStyle, "pulse");
    EXPECT_EQ(applied.highlightLook, "presentation");
    EXPECT_EQ(applied.highlightDiameter, 40);
    EXPECT_EQ(applied.clickEffectsEnabled, true);
    EXPECT_DOUBLE_EQ(*applied.highlightPulsePhaseOrigin, -4.5);

    decoration.sourceTime.reset();
    EXPECT_DOUBLE_EQ(*decoration.applying(style).highlightPulsePhaseOrigin, 1.5);
    decoration.pulsePhase.reset();
    decoration.highlight = false;
    style.highlightPulsePhaseOrigin = 9;
    EXPECT_FALSE(decoration.applying(style).highlightPulsePhaseOrigin);
    EXPECT_EQ(decoration.applying(style).highlightLook, "off");

    ZoomOverlayStyle overrides;
    overrides.overrideCursorStyle({});
    EXPECT_FALSE(overrides.cursorStyleOverrides);
    overrides.overrideCursorStyle({ZoomCursorStyleProperty::stroke});
    overrides.overrideCursorStyle({ZoomCursorStyleProperty::color, ZoomCursorStyleProperty::stroke});
    EXPECT_EQ(overrides.toJson()["cursorStyleOverrides"], Json::parse(R"(["color","stroke"])"));
    EXPECT_EQ(ZoomOverlayStyle{}.toJson(), Json::object());
}

TEST(ZoomTimelineCursorStyle, StyleInForceAndClickEvents) {
    auto info = timelineWithEvents(
        R"({"t":1,"type":"cursorStyle","cursorStyle":{"highlight":true,"kind":"circle","color":[1,0,0,1],"diameter":10,"opacity":1,"stroke":1,"clicks":true,"rightClickColor":[0,0,1,1]}},
           {"t":1,"type":"cursorStyle","cursorStyle":{"highlight":true,"kind":"square","color":[1,0,0,1],"diameter":10,"opacity":1,"stroke":1,"clicks":true,"rightClickColor":[0,0,1,1]}},
           {"t":3,"type":"click","x":2,"y":2},{"t":4,"type":"rightClick","x":2,"y":2})");
    EXPECT_FALSE(info.cursorStyle(0.5));
    EXPECT_EQ(info.cursorStyle(2)->highlightStyle, "square");
    EXPECT_TRUE(info.needsPerFrameCursorComposition());
    EXPECT_EQ(info.cursorClickEvents().size(), 2u);
    info.overlayStyle = ZoomOverlayStyle{};
    info.overlayStyle->capturedDecorationClicks = true;
    EXPECT_TRUE(info.cursorClickEvents().empty());
    info.events.push_back(ZoomTimelineEvent::make(5, Type::cursorClick, 1, 1));
    info.overlayStyle.reset();
    ASSERT_EQ(info.cursorClickEvents().size(), 1u);
    EXPECT_EQ(info.cursorClickEvents()[0].type, Type::cursorClick);
}

TEST(ZoomCursorRunRecord, RunsAndTheSamplesOfTheCurrentRun) {
    ZoomCursorRun run{2, 5, true};
    EXPECT_TRUE(run.contains(2));
    EXPECT_FALSE(run.contains(5));
    EXPECT_EQ(run.clamped(1), 2);
    EXPECT_EQ(run.clamped(7), 5);
    EXPECT_EQ(ZoomCursorRunHash{}(ZoomCursorRun{-0.0, 1, true}),
              ZoomCursorRunHash{}(ZoomCursorRun{0.0, 1, true}));

    std::vector<ZoomTimelineEvent> events;
    for (double t : {0.0, 1.0, 2.0, 3.0}) {
        auto event = ZoomTimelineEvent::make(t, Type::cursorSample);
        event.cursorRun = ZoomCursorRun{t < 2 ? 0.0 : 2.0, t < 2 ? 2.0 : 9.0, true};
        events.push_back(event);
    }
    auto block = ZoomCursorRun::samples(2.5, events);
    ASSERT_EQ(block.size(), 2u);
    EXPECT_EQ(block[0].t, 2);
    EXPECT_EQ(ZoomCursorRun::samples(-1, events).size(), 2u);
    events[3].cursorRun.reset();
    EXPECT_EQ(ZoomCursorRun::samples(3, events).size(), 4u);

    EXPECT_EQ(ZoomFocusObservation{}.toJson(), Json::parse(R"({"isInvalidated":false})"));
    EXPECT_THROW(ZoomFocusObservation::fromJson(Json::parse(R"({"targetID":"x"})")), JsonError);
}

}  // namespace
}  // namespace doziv::test
