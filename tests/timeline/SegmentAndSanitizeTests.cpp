#include "TimelineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace doziv::test {
namespace {

using Type = ZoomTimelineEvent::EventType;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<ZoomPathKeyframe> keyframes(std::initializer_list<double> times) {
    std::vector<ZoomPathKeyframe> result;
    for (double t : times) result.push_back({t, 1, 1});
    return result;
}

TEST(ZoomSegmentClassification, FollowPathsPansAndTargets) {
    struct Case {
        std::optional<ZoomTrackingMode> mode;
        size_t keyframeCount;
        std::optional<std::string> origin;
        bool follow, cursorFollow, panPrefix, pan;
    };
    const std::vector<Case> cases = {
        {std::nullopt, 3, std::nullopt, false, false, false, false},
        {ZoomTrackingMode::follow, 1, std::nullopt, false, false, false, false},
        {ZoomTrackingMode::follow, 2, std::nullopt, true, false, false, false},
        {ZoomTrackingMode::follow, 2, "synthesizedPan", true, false, false, true},
        {ZoomTrackingMode::follow, 2, "cursorPathWithPanPrefix", true, true, true, false},
        {ZoomTrackingMode::staticCenter, 2, "cursorPath", false, false, false, false},
    };
    for (const auto& c : cases) {
        auto s = segment(0, 1);
        s.trackingMode = c.mode;
        s.centerKeyframes = std::vector<ZoomPathKeyframe>(c.keyframeCount, ZoomPathKeyframe{0, 1, 1});
        s.pathOrigin = c.origin;
        EXPECT_EQ(s.isFollowPath(), c.follow) << c.keyframeCount << c.origin.value_or("-");
        EXPECT_EQ(s.isCursorPathFollow(), c.cursorFollow) << c.origin.value_or("-");
        EXPECT_EQ(s.hasSynthesizedPanPrefix(), c.panPrefix) << c.origin.value_or("-");
        EXPECT_EQ(s.isSynthesizedPan(), c.pan) << c.origin.value_or("-");
    }
    auto target = segment(0, 1);
    target.framingTarget = "";
    EXPECT_TRUE(target.isFittedToTarget());
    EXPECT_EQ(
        ZoomSegment::fromJson(Json::parse(R"({"id":"a","start":0,"end":1,"center":{"x":0,"y":0},"scale":2,
        "source":"user","trackingMode":"static"})"))
            .trackingMode,
        ZoomTrackingMode::staticCenter);
    EXPECT_THROW(
        ZoomSegment::fromJson(Json::parse(R"({"id":"a","start":0,"end":1,"center":{"x":0,"y":0},"scale":2,
        "source":"user","centerKeyframes":[{"x":1,"y":2}]})")),
        JsonError);
}

TEST(ZoomSegmentClassification, AutomaticZoomBypassMapping) {
    struct Case {
        ZoomSegment::Source source;
        std::optional<bool> enabled, saved;
        bool bypassed;
        std::optional<bool> expectEnabled, expectSaved;
    };
    using S = ZoomSegment::Source;
    const std::vector<Case> cases = {
        {S::automatic, false, std::nullopt, true, false, false},
        {S::automatic, false, false, false, false, std::nullopt},
        {S::automatic, std::nullopt, std::nullopt, true, false, true},
        {S::automatic, false, true, false, std::nullopt, std::nullopt},
        {S::user, std::nullopt, std::nullopt, true, std::nullopt, std::nullopt},
        {S::user, true, false, true, false, std::nullopt},
        {S::user, true, false, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        auto s = segment(0, 1, c.source);
        s.enabled = c.enabled;
        s.enabledBeforeMasterBypass = c.saved;
        auto mapped = s.applyingAutomaticZoomBypass(c.bypassed);
        EXPECT_EQ(mapped.enabled, c.expectEnabled);
        EXPECT_EQ(mapped.enabledBeforeMasterBypass, c.expectSaved);
        EXPECT_EQ(mapped.applyingAutomaticZoomBypass(c.bypassed), mapped) << "idempotent";
    }
    std::vector<ZoomSegment> all{segment(0, 1), segment(1, 2)};
    EXPECT_EQ(enabledOnly(all), all);
    all[0].enabled = false;
    EXPECT_EQ(enabledOnly(all).size(), 1u);
    ZoomExportCutRange cut{3, 3, std::nullopt};
    EXPECT_FALSE(cut.closedRange());
    EXPECT_FALSE((ZoomExportCutRange{0, kInf, std::nullopt}.closedRange()));
}

TEST(ZoomTimelineSanitizing, SegmentsAreCleanedClampedAndOrdered) {
    auto document = minimalDocument();
    auto shortOne = segment(1.00, 1.04);
    auto keptShort = segment(1.00, 1.05);
    auto negative = segment(-0.5, 0.02);
    auto small = segment(5, 6);
    small.scale = 0.5;
    auto big = segment(3, 4);
    big.scale = 6;
    big.center = {-10, 5000};
    auto nan = segment(2, 3);
    nan.scale = kNaN;
    auto path = segment(1, 2);
    path.centerKeyframes = keyframes({2, -1, 1});
    auto lost = segment(1, 2);
    lost.centerKeyframes = keyframes({-2, -1});
    document.setSegments({shortOne, keptShort, negative, small, big, nan, path, lost});
    const auto clean = document.sanitized();
    const auto& s = clean.segments();
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].end, 1.05);
    EXPECT_EQ(s[1].centerKeyframes, keyframes({1, 2}));
    EXPECT_FALSE(s[2].centerKeyframes);
    EXPECT_EQ(s[3].scale, 4);
    EXPECT_EQ(s[3].center, (ZoomPoint{0, 1080}));
    EXPECT_EQ(s[4].scale, 1);
    for (size_t i = 1; i < s.size(); ++i) EXPECT_LE(s[i - 1].start, s[i].start);
}

TEST(ZoomTimelineSanitizing, EventsTrimsCutsAndSpeedRegions) {
    auto document = minimalDocument();
    auto wide = ZoomTimelineEvent::make(2, Type::menuRegion, 1, 1);
    wide.w = kInf;
    document.timeline.events = {ZoomTimelineEvent::make(-0.001, Type::click, 1, 1),
                                ZoomTimelineEvent::make(1, Type::pauseStart), wide,
                                ZoomTimelineEvent::make(-0.0, Type::scroll, 1, 1)};
    document.sectionCuts = std::vector<ZoomExportCutRange>{{1, 2, std::nullopt}, {3, 3, std::nullopt}};
    document.speedRegions = std::vector<ZoomExportSpeedRegion>{{1, 2, 1.5}, {2, 3, 2}, {3, 4, 3}, {4, 5, 4}};
    auto clean = document.sanitized();
    ASSERT_EQ(clean.timeline.events.size(), 2u);
    EXPECT_EQ(clean.timeline.events[0].type, Type::pauseStart);
    EXPECT_FALSE(std::signbit(clean.timeline.events[1].t));
    EXPECT_EQ(clean.sectionCuts, (std::vector<ZoomExportCutRange>{{1, 2, std::nullopt}}));
    EXPECT_EQ(clean.speedRegions, (std::vector<ZoomExportSpeedRegion>{{2, 3, 2}, {4, 5, 4}}));

    struct TrimCase {
        std::optional<double> start, end;
        std::optional<ZoomExportTrim> expected;
    };
    for (const auto& c :
         {TrimCase{5, 3, std::nullopt}, TrimCase{-1, 10, ZoomExportTrim{std::nullopt, 10}},
          TrimCase{2, 0, ZoomExportTrim{2, std::nullopt}}, TrimCase{std::nullopt, -4, std::nullopt}}) {
        document.exportTrim = ZoomExportTrim{c.start, c.end};
        EXPECT_EQ(document.sanitized().exportTrim, c.expected);
    }
    document.sectionCuts = std::vector<ZoomExportCutRange>{{3, 3, std::nullopt}};
    EXPECT_FALSE(document.sanitized().sectionCuts);
    document.sectionCuts = std::vector<ZoomExportCutRange>{};
    EXPECT_EQ(document.sanitized().sectionCuts, std::vector<ZoomExportCutRange>{});
}

TEST(ZoomTimelineSanitizing, InvalidGeometryEmptiesEventsAndZoomsInMemoryOnly) {
    auto document = minimalDocument();
    document.capture.masterRect.width = kNaN;
    document.timeline.events = {ZoomTimelineEvent::make(1, Type::click, 1, 1)};
    document.setSegments({segment(1, 2)});
    document.sourceCrop = ZoomPixelRect{0, 0, 10, 10};
    document.sectionCuts = std::vector<ZoomExportCutRange>{{3, 3, std::nullopt}};
    auto clean = document.sanitized();
    EXPECT_TRUE(clean.timeline.events.empty());
    EXPECT_TRUE(clean.segments().empty());
    EXPECT_FALSE(clean.sourceCrop);
    EXPECT_FALSE(clean.sectionCuts);
    EXPECT_EQ(document.timeline.events.size(), 1u) << "the original is untouched";
}

TEST(ZoomTimelineSanitizing, CaptionsWithoutCuesAreRemovedAndTheActiveVersionWins) {
    auto document = minimalDocument();
    const Json cue = Json::parse(R"({"id":"c","start":1,"end":2,"text":"Hi"})");
    document.captions = Json{{"cues", Json::array()}};
    document.sourceCaptions = Json{{"cues", Json::array()}, {"language", "fr"}};
    document.versions =
        Json::array({Json{{"languageId", "fr"}},
                     Json{{"languageId", "de"}, {"captions", {{"cues", Json::array({cue})}}}}});
    auto clean = document.sanitized();
    EXPECT_FALSE(clean.captions);
    EXPECT_TRUE(clean.sourceCaptions) << "kept for the language that has a version";
    document.activeVersionId = "de";
    EXPECT_EQ(document.sanitized().captions, (Json{{"cues", Json::array({cue})}}));
    document.activeVersionId = "fr";
    document.captions = Json{{"cues", Json::array({cue})}};
    EXPECT_FALSE(document.sanitized().captions) << "the active version has none";
    document.versions = Json::array();
    EXPECT_FALSE(document.sanitized().versions);
}

}  // namespace
}  // namespace doziv::test
