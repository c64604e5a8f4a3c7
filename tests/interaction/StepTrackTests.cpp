// The step track: numbering, labels, visible intervals, boundaries, anchors, hashes and the JSON form.
#include "Interaction/ZoomStepTrack.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace doziv::test {
namespace {

ZoomStepMarker marker(std::string id, double t) {
    ZoomStepMarker m;
    m.id = std::move(id);
    m.appearTime = t;
    return m;
}

TEST(StepTrackTest, NumbersFormatInEachNotation) {
    using M = ZoomStepNumberingMode;
    const std::tuple<M, int64_t, const char*> cases[] = {
        {M::numeric, 12, "12"},   {M::letters, 1, "A"},     {M::letters, 26, "Z"},
        {M::letters, 27, "AA"},   {M::letters, 52, "AZ"},   {M::letters, 53, "BA"},
        {M::letters, 702, "ZZ"},  {M::letters, 703, "AAA"}, {M::roman, 1994, "MCMXCIV"},
        {M::roman, 4000, "MMMM"}, {M::numeric, 0, ""},      {M::letters, 0, ""},
        {M::roman, -3, ""},
    };
    for (const auto& [mode, n, text] : cases) EXPECT_EQ(formatStepNumber(mode, n), text) << n;
}

TEST(StepTrackTest, LabelsSkipRestartAndManualTextAsTheTrackSays) {
    ZoomStepTrack track;
    track.markers = {marker("a", 1), marker("b", 2), marker("c", 3), marker("d", 4)};
    track.markers[1].skipNumbering = true;
    track.markers[2].restartNumberingHere = true;
    using Labels = std::map<std::string, std::string>;
    EXPECT_EQ(track.displayLabels(false), (Labels{{"a", "1"}, {"b", ""}, {"c", "1"}, {"d", "2"}}));

    track.markers[2].manualLabel = " ";  // a blank replaces the number and does not restart
    EXPECT_EQ(track.displayLabels(false), (Labels{{"a", "1"}, {"b", ""}, {"c", " "}, {"d", "2"}}));
    track.markers[0].showBadge = false;  // hidden: no number unless hidden badges are asked for
    EXPECT_EQ(track.displayLabels(false), (Labels{{"b", ""}, {"c", " "}, {"d", "1"}}));
    EXPECT_EQ(track.displayLabels(true).at("d"), "2");
    track.autoNumber = false;
    EXPECT_EQ(track.displayLabels(true), (Labels{{"c", " "}}));
    track.autoNumber = true;
    track.numberingMode = "Roman";  // unknown spelling: numeric, kept as written
    EXPECT_EQ(track.displayLabels(false).at("d"), "1");
    EXPECT_EQ(ZoomStepTrack::fromJson(track.toJson()).numberingMode, "Roman");
}

TEST(StepTrackTest, VisibleIntervalsFollowThePersistenceMode) {
    using Interval = ZoomStepTrack::Interval;
    ZoomStepTrack one;
    one.markers = {marker("a", 2), marker("b", 9)};
    auto intervals = one.visibleIntervals(6, {});
    EXPECT_EQ(intervals.at("a"), (Interval{2, 9}));
    EXPECT_EQ(intervals.at("b"), (Interval{9, 9}));

    ZoomStepTrack automatic;
    automatic.persistence = "auto";
    automatic.markers = {marker("a", 3.00005), marker("b", 8)};
    intervals = automatic.visibleIntervals(10, {7, 3});
    EXPECT_EQ(intervals.at("a"), (Interval{3.00005, 7}));
    EXPECT_EQ(intervals.at("b"), (Interval{8, 10}));
    EXPECT_EQ(*automatic.visibleInterval(automatic.markers[0], 10, {7, 3}), (Interval{3.00005, 7}));

    ZoomStepTrack close;  // within 0.0001 s markers do not end each other
    close.markers = {marker("a", 5.0), marker("b", 5.00005), marker("c", 6)};
    EXPECT_EQ(close.visibleIntervals(10, {}).at("a"), (Interval{5, 6}));

    ZoomStepTrack always;
    always.persistence = "always";
    always.markers = {marker("a", 1), marker("b", 12)};
    always.markers[0].disappearTime = 0.5;  // before it appears: zero length
    intervals = always.visibleIntervals(10, {});
    EXPECT_EQ(intervals.at("a"), (Interval{1, 1}));
    EXPECT_EQ(intervals.at("b"), (Interval{12, 12}));
    EXPECT_EQ(*one.visibleInterval(one.markers[0], 6), (Interval{2, 9}));
}

TEST(StepTrackTest, NavigationBoundariesAreWindowChangesAndAppSwitches) {
    using Type = ZoomTimelineEvent::EventType;
    auto click = [](double t, std::optional<std::string> title) {
        auto e = ZoomTimelineEvent::make(t, Type::click, 1, 1);
        if (title) {
            ZoomStepCaptureContext c;
            c.windowTitle = *title;
            e.context = c;
        }
        return e;
    };
    const std::vector<ZoomTimelineEvent> events = {
        click(1, "First"),  click(2, "First"),
        click(3, "Second"), ZoomTimelineEvent::make(4, Type::appSwitch),
        click(5, "Second"), click(6, std::nullopt)};
    EXPECT_EQ(ZoomStepTrack::navigationBoundaryTimes(events), (std::vector<double>{3, 4}));
}

TEST(StepTrackTest, AnchorsAndContentHashes) {
    auto m = marker("a", 2);
    const std::vector<std::pair<double, double>> cuts = {{2, 3}};
    EXPECT_FALSE(m.videoAnchorTime(cuts, std::nullopt, 10));  // at a cut's lower bound
    m.appearTime = 3;
    EXPECT_EQ(m.videoAnchorTime(cuts, std::nullopt, 10), 3);       // at its upper bound
    EXPECT_FALSE(m.videoAnchorTime({}, std::pair{0.0, 3.0}, 10));  // at the trim's end
    EXPECT_FALSE(m.videoAnchorTime({}, std::nullopt, 3));          // at the video's duration
    m.detachedFromVideo = true;
    EXPECT_FALSE(m.videoAnchorTime({}, std::nullopt, 10));

    auto h = marker("h", 1.0);
    h.x = 10;
    h.y = 20;
    // FNV-1a of "1.000|10.0|20.0||".
    uint64_t expected = 0xcbf29ce484222325ULL;
    for (unsigned char c : std::string("1.000|10.0|20.0||")) {
        expected ^= c;
        expected *= 0x100000001b3ULL;
    }
    EXPECT_EQ(h.contentHash(), fmt::format("{:016x}", expected));
    EXPECT_EQ(h.contentHash().size(), 16u);
}

TEST(StepTrackTest, ReadingDefaultsKeepsUnknownTextsRenamesRepeatedIdsAndBoundsStyleNumbers) {
    const auto empty = ZoomStepTrack::fromJson(Json::object());
    EXPECT_TRUE(empty.markers.empty());
    EXPECT_EQ(empty.style, ZoomStepStyle::filledPreset());
    const Json written = empty.toJson();
    EXPECT_TRUE(written.contains("markers") && written.contains("style") &&
                written.contains("numberingMode") && written.contains("autoNumber"));
    EXPECT_FALSE(written.contains("persistence"));

    const auto track = ZoomStepTrack::fromJson(Json::parse(R"({"markers":[
        {"id":"s","x":1,"y":1,"appearTime":1},{"id":"s","x":2,"y":2,"appearTime":2},
        {"id":"s~2","x":3,"y":3,"appearTime":3}]})"));
    ASSERT_EQ(track.markers.size(), 3u);
    EXPECT_EQ(track.markers[1].id, "s~2");
    EXPECT_EQ(track.markers[2].id, "s~2~2");
    EXPECT_EQ(track.displayLabels(false).size(), 3u);  // every marker keeps its own label

    const auto style = ZoomStepStyle::fromJson(Json::parse(
        R"({"shape":"hexagon","animationIn":"Pop","size":1e300,"opacity":7,"shadowRadius":-4,"glowRadius":9e18})"));
    EXPECT_EQ(style.shape, "hexagon");
    EXPECT_EQ(zoomStepBadgeShape(style.shape), ZoomStepBadgeShape::filledCircle);
    EXPECT_EQ(zoomStepEntranceAnimation(style.animationIn), ZoomStepEntranceAnimation::none);
    EXPECT_EQ(style.size, ZoomStepStyle::maximumSize);
    EXPECT_EQ(style.opacity, 1);
    EXPECT_EQ(style.shadowRadius, 0);
    EXPECT_EQ(style.glowRadius, ZoomStepStyle::maximumEffectRadius);
    EXPECT_EQ(ZoomStepStyle::fromJson(Json::object()).toJson().size(), 6u);
    EXPECT_FALSE(ZoomStepStyle::fromJson(Json::object()).shadowRadius);
    EXPECT_THROW(ZoomStepStyle::fromJson(Json::parse(R"({"size":"big"})")), JsonError);
    EXPECT_THROW(ZoomStepTrack::fromJson(Json::parse(R"({"markers":[{"id":"a","x":1,"y":1}]})")), JsonError);

    EXPECT_EQ(ZoomStepStyle::outlinedPreset().textColorHex, "#7C3AED");
    EXPECT_EQ(ZoomStepStyle::outlinedPreset().borderWidth, 3);
    EXPECT_EQ(ZoomStepStyle::glassPreset().opacity, 0.85);
    EXPECT_TRUE(ZoomAXRoleClassifier::isTextContentRole("AXStaticText"));
    EXPECT_FALSE(ZoomAXRoleClassifier::isTextContentRole("AXTextField"));
    EXPECT_FALSE(ZoomAXRoleClassifier::isTextContentRole("axtextarea"));
    EXPECT_FALSE(ZoomAXRoleClassifier::isTextContentRole(std::nullopt));
}

}  // namespace
}  // namespace doziv::test
