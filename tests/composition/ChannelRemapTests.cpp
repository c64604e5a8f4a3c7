#include "Composition/PreparedZoomDeliveryChannels.h"
#include "Composition/ZoomCutRemap.h"
#include "Composition/ZoomSpeedRemap.h"

#include <gtest/gtest.h>

#include <limits>

namespace doziv::test {
namespace {

using Range = ZoomCutRemap::Range;
using Type = ZoomTimelineEvent::EventType;
constexpr double inf = std::numeric_limits<double>::infinity();

ZoomSegment segment(const char* id, double start, double end) {
    ZoomSegment s;
    s.id = id;
    s.start = start;
    s.end = end;
    return s;
}

TEST(ChannelRemaps, SegmentsKeepIdentityAndDropSpansTooShort) {
    auto straddling = segment("a", 0.9, 2.2);
    straddling.centerKeyframes = std::vector<ZoomPathKeyframe>{{1.2, 10, 0}, {1.8, 20, 0}, {2.1, 30, 0}};
    const auto kept = ZoomCutRemap::remappedSegments({straddling, segment("b", 0.9, 2.1)}, {{1, 2}});
    ASSERT_EQ(kept.size(), 1u);  // 0.3 s passes, 0.2 s does not
    EXPECT_EQ(kept[0].id, "a");
    EXPECT_DOUBLE_EQ(kept[0].start, 0.9);
    EXPECT_DOUBLE_EQ(kept[0].end, 1.2);
    // Two keyframes collapsed onto the splice: the later wins.
    ASSERT_EQ(kept[0].centerKeyframes->size(), 2u);
    EXPECT_EQ((*kept[0].centerKeyframes)[0], (ZoomPathKeyframe{1, 20, 0}));

    // Speed compresses: 0.8 s inside a rate-4 region becomes 0.2 s and is dropped.
    EXPECT_TRUE(ZoomSpeedRemap::remappedSegments({segment("c", 1, 1.8)}, {{0, 5, 4}}).empty());
    // With no cuts or regions even short items come back as they were.
    const std::vector<ZoomSegment> tiny{segment("d", 1, 1.01)};
    EXPECT_EQ(ZoomCutRemap::remappedSegments(tiny, {}), tiny);
    EXPECT_EQ(ZoomSpeedRemap::remappedSegments(tiny, {}), tiny);
    EXPECT_EQ(ZoomCutRemap::dedupingCollapsedKnots({{1, 10, 0}, {1, 20, 0}, {2, 0, 0}}),
              (std::vector<ZoomPathKeyframe>{{1, 20, 0}, {2, 0, 0}}));
}

TEST(ChannelRemaps, SpanThresholdsOfTheTimedTracks) {
    ZoomAudioEdit audio;
    audio.mutedRanges = {{0.5, 0.625, std::nullopt}, {0.5, 0.5625, 0.3}, {0, 0.1, std::nullopt}};
    const auto mapped = ZoomCutRemap::remappedAudioEdit(audio, {{8, 9}});
    ASSERT_EQ(mapped->mutedRanges.size(), 2u);  // 0.125 s and exactly 0.1 s stay
    EXPECT_EQ(mapped->mutedRanges[1].end, 0.1);

    ZoomRedactionRegion inside;
    inside.id = "r";
    inside.start = 1.2;
    inside.end = 1.8;
    EXPECT_TRUE(ZoomCutRemap::remappedRedactions({inside}, {{1, 2}}).empty());

    ZoomCaptionTrack captions;
    ZoomCaptionCue cue;
    cue.id = "c";
    cue.start = 0.5;
    cue.end = 3;
    cue.words = std::vector<ZoomCaptionWord>{{"in", 1.2, 1.5, std::nullopt}, {"out", 2.5, 3, std::nullopt}};
    captions.cues = {cue};
    const auto cues = ZoomCutRemap::remappedCaptions(captions, {{1, 2}})->cues;
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].end, 2);
    ASSERT_EQ(cues[0].words->size(), 2u);  // a word collapsed to nothing is still kept
    EXPECT_EQ((*cues[0].words)[0].start, (*cues[0].words)[0].end);

    ZoomCameraTimeline camera;
    camera.events = {ZoomCameraEvent::mirror(11.5, true), ZoomCameraEvent::mirror(13, false)};
    camera.scenes = std::vector<ZoomCameraScene>{{"s1", 1.2, 1.8, {}}, {"s2", 0, 3, {}}};
    const auto movedCamera = ZoomCutRemap::remappedCameraTimeline(camera, {{1, 2}}, 10);
    EXPECT_EQ(movedCamera.events[0].t, 11);  // offset + map(t - offset)
    EXPECT_EQ(movedCamera.events[1].t, 12);
    ASSERT_EQ(movedCamera.scenes->size(), 1u);
    EXPECT_EQ(movedCamera.scenes->front().end(), 2);
}

TEST(ChannelRemaps, StepMarkersAndBadgesAsTheDocumentStoresThem) {
    const Json steps = Json::parse(R"({"style":"kept","markers":[
        {"id":"atStart","appearTime":1},
        {"id":"atEnd","appearTime":2},
        {"id":"detached","appearTime":4,"detachedFromVideo":true},
        {"id":"negative","appearTime":-0.5},
        {"id":"short","appearTime":3,"disappearTime":3.0005},
        {"id":"late","appearTime":5,"disappearTime":6}]})");
    const auto cut = ZoomCutRemap::remappedSteps(steps, {{1, 2}});
    ASSERT_EQ((*cut)["markers"].size(), 2u);
    EXPECT_EQ((*cut)["markers"][0]["id"], "atEnd");
    EXPECT_EQ((*cut)["markers"][0]["appearTime"], 1.0);
    EXPECT_EQ((*cut)["markers"][1]["disappearTime"], 5.0);
    EXPECT_EQ((*cut)["style"], "kept");
    // The speed remap drops a marker only for its span.
    EXPECT_EQ((*ZoomSpeedRemap::remappedSteps(steps, {{0, 10, 2}}))["markers"].size(), 5u);

    const Json badges = Json::parse(
        R"({"items":[{"id":"p","start":1.5,"end":1.7,"isPersistent":true},{"id":"i","start":1.2,"end":1.8}]})");
    const auto kept = (*ZoomCutRemap::remappedSocialBadges(badges, {{1, 2}}))["items"];
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]["start"], 1.5);  // persistent items keep their source times
}

ZoomTimelineEvent sample(double t, double x) {
    return ZoomTimelineEvent::make(t, Type::cursorSample, x, 0);
}

TEST(OverlayTimelineRemap, CursorJumpsAcrossACutAndPointerEventsInsideAreDropped) {
    ZoomTimelineInfo timeline;
    timeline.events = {sample(1, 10),
                       ZoomTimelineEvent::make(2, Type::click),
                       sample(2, 20),
                       ZoomTimelineEvent::make(2.5, Type::click),
                       ZoomTimelineEvent::make(2.5, Type::scroll),
                       sample(2.5, 25),
                       ZoomTimelineEvent::make(3, Type::click),
                       sample(3, 30),
                       sample(4, 40)};
    const auto out = ZoomCutRemap::remappedOverlayTimeline(timeline, {{2, 3}})->events;
    struct Expected {
        double t;
        Type type;
        std::optional<double> x;
        bool knot;
    };
    const Expected expected[] = {
        {1, Type::cursorSample, 10, false},
        {2, Type::click, std::nullopt, false},
        {2, Type::scroll, std::nullopt, false},
        {2, Type::click, std::nullopt, false},
        // The end knot (just before source 2) and the start knot (standing for the sample at 3) take the
        // knot flag of the recorded samples at the splice's two sides.
        {2, Type::cursorSample, 20, false},
        {2, Type::cursorSample, 30, false},
        {3, Type::cursorSample, 40, false},
    };
    ASSERT_EQ(out.size(), std::size(expected));
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].t, expected[i].t) << i;
        EXPECT_EQ(out[i].type, expected[i].type) << i;
        if (expected[i].x) {
            EXPECT_NEAR(*out[i].x, *expected[i].x, 1e-9) << i;
        }
        if (out[i].type == Type::cursorSample) {
            EXPECT_EQ(out[i].isCursorInterpolationKnot, expected[i].knot) << i;
        }
    }
    EXPECT_EQ(out[1].cursorRun, (ZoomCursorRun{-inf, 2, false}));  // click at the cut's start
    EXPECT_EQ(out[3].cursorRun, (ZoomCursorRun{2, inf, false}));   // click at its end
    EXPECT_EQ(out[6].cursorRun, (ZoomCursorRun{2, inf, false}));
}

TEST(OverlayTimelineRemap, SpeedBoundariesGetInterpolatedKnots) {
    ZoomTimelineInfo timeline;
    timeline.events = {sample(1, 10), sample(3, 30), sample(5, 50)};
    const auto out = ZoomSpeedRemap::remappedOverlayTimeline(timeline, {{2, 4, 2}});
    const double times[] = {1, 2, 2.5, 3, 4};
    const double xs[] = {10, 20, 30, 40, 50};
    ASSERT_EQ(out->events.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(out->events[i].t, times[i]);
        EXPECT_NEAR(*out->events[i].x, xs[i], 1e-9);
    }
    EXPECT_EQ(out->cursorTraceTimeRange, (Range{1, 4}));
    EXPECT_EQ(ZoomSpeedRemap::remappedOverlayTimeline(timeline, {}), timeline);
}

TEST(PreparedDeliveryChannels, CarriesEveryChannelThroughCutsThenSpeed) {
    PreparedZoomDeliveryChannels::Inputs inputs;
    inputs.masterDurationSeconds = 10;
    inputs.stepBoundaries = {1.0, 2.5, 4.0};
    inputs.cutRanges = {{2.0, 3.0}};
    const PreparedZoomDeliveryChannels cut(inputs);
    EXPECT_EQ(cut.stepBoundaries(), (std::vector<double>{1.0, 2.0, 3.0}));

    inputs.cutRanges = {};
    inputs.speedRegions = {{2, 3, 2}};
    inputs.stepBoundaries = {4.0, 2.5};
    EXPECT_EQ(PreparedZoomDeliveryChannels(inputs).stepBoundaries(), (std::vector<double>{3.5, 2.25}));

    // A trim inside one cut collapses: the delivery is untrimmed and may hold its dub tail.
    inputs.speedRegions = {};
    inputs.cutRanges = {{2, 5}};
    inputs.trimRange = Range{3, 4};
    EXPECT_FALSE(PreparedZoomDeliveryChannels(inputs).skipDubTailHold());
    inputs.cutRanges = {};
    // A zero-length trim is dropped even when nothing is edited.
    inputs.trimRange = Range{3, 3};
    EXPECT_EQ(PreparedZoomDeliveryChannels(inputs).trimRange(), std::nullopt);
    EXPECT_FALSE(PreparedZoomDeliveryChannels(inputs).skipDubTailHold());

    // Markers outside the source trim or the recording are filtered even without edits.
    inputs.trimRange = Range{1, 6};
    inputs.steps = Json::parse(R"({"markers":[{"id":"lower","appearTime":1},{"id":"upper","appearTime":6},
        {"id":"nan","appearTime":-1},{"id":"in","appearTime":3}]})");
    const auto steps = PreparedZoomDeliveryChannels(inputs).steps();
    ASSERT_EQ((*steps)["markers"].size(), 2u);
    EXPECT_EQ((*steps)["markers"][0]["id"], "lower");

    // The action timeline keeps the discrete actions outside cuts.
    inputs.trimRange.reset();
    inputs.cutRanges = {{2, 3}};
    ZoomTimelineInfo actions;
    actions.events = {ZoomTimelineEvent::make(2, Type::click), ZoomTimelineEvent::make(2.5, Type::click),
                      ZoomTimelineEvent::make(3, Type::click), ZoomTimelineEvent::make(4, Type::keystroke)};
    inputs.actionTimeline = actions;
    const auto prepared = PreparedZoomDeliveryChannels(inputs).actionTimeline();
    ASSERT_EQ(prepared->events.size(), 2u);
    EXPECT_EQ(prepared->events[1].t, 2);

    // A camera layer whose session start is not a number is moved with no offset.
    ZoomCameraLayer layer;
    layer.masterSessionStartSeconds = std::numeric_limits<double>::quiet_NaN();
    layer.timeline.events = {ZoomCameraEvent::mirror(4, true)};
    inputs.cameraLayer = layer;
    EXPECT_EQ(PreparedZoomDeliveryChannels(inputs).cameraLayer()->timeline.events[0].t, 3);
}

}  // namespace
}  // namespace doziv::test
