#include "AutoZoom/ZoomCursorPaths.h"
#include "autozoom/GenerationFixture.h"

#include <gtest/gtest.h>

namespace doziv {
namespace {

using test::event;
using test::EventType;
using test::zoom;

const Rect kMaster(0, 0, 1920, 1080);

std::vector<ZoomTimelineEvent> samples(std::vector<std::tuple<double, double, double>> points) {
    std::vector<ZoomTimelineEvent> result;
    for (const auto& [t, x, y] : points) result.push_back(event(t, EventType::autoPathSample, x, y));
    return result;
}

std::vector<ZoomSegment> attach(const std::vector<ZoomSegment>& segments,
                                const std::vector<ZoomTimelineEvent>& events) {
    return ZoomCursorPaths::attachAutomaticCursorPaths(segments, events, test::displayCapture(), kMaster, {});
}

std::vector<double> times(const ZoomSegment& segment) {
    std::vector<double> result;
    if (segment.centerKeyframes)
        for (const auto& k : *segment.centerKeyframes) result.push_back(k.t);
    return result;
}

// The zoom at (500, 500) × 2 from 1 s to 5 s holds the crop x 20…980, y 230…770; its comfort band is
// x 116…884, y 284…716, and its path runs from 1.3 s (ramped in) to 4.6 s (before the ramp out).
TEST(ZoomCursorPaths, APointerThatLeavesTheComfortBandTwiceInARowIsFollowed) {
    struct Case {
        const char* name;
        std::vector<std::tuple<double, double, double>> points;
        std::vector<double> path;  // empty: no path
    };
    const std::vector<Case> cases{
        {"stays within 24 px", {{1.5, 510, 500}, {2.0, 520, 500}}, {}},
        {"leaves once and returns", {{2.0, 900, 500}, {2.5, 600, 500}}, {}},
        {"leaves twice in a row, a second later",
         {{2.0, 900, 500}, {2.5, 950, 500}},
         {1.3, 2.0 - 400.0 / 1152, 2.0, 2.5}},
        {"leaves at once: no hold first", {{1.4, 900, 500}, {1.5, 950, 500}}, {1.3, 1.4, 1.5}},
        {"only the last point leaves, which counts",
         {{2.0, 600, 500}, {4.0, 900, 500}},
         {1.3, 2.0 - 100.0 / 1152, 2.0, 4.0}},
        {"points after the hold are not read", {{4.7, 900, 500}, {4.8, 950, 500}}, {}},
    };
    for (const auto& c : cases) {
        const auto result = attach({zoom("z", 1, 5, 500, 500)}, samples(c.points));
        ASSERT_EQ(result.size(), 1u);
        if (c.path.empty()) {
            EXPECT_FALSE(result[0].centerKeyframes) << c.name;
            continue;
        }
        EXPECT_EQ(result[0].pathOrigin, "cursorPath") << c.name;
        EXPECT_EQ(result[0].trackingMode, ZoomTrackingMode::follow) << c.name;
        const auto got = times(result[0]);
        ASSERT_EQ(got.size(), c.path.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.path[i], 1e-9) << c.name << " " << i;
    }
}

TEST(ZoomCursorPaths, ZoomsThatAreNotPlainAutomaticStillZoomsAreLeftAlone) {
    const auto moving = samples({{2.0, 900, 500}, {2.5, 950, 500}});
    auto user = zoom("z", 1, 5, 500, 500);
    user.source = ZoomSegment::Source::user;
    auto unzoomed = zoom("z", 1, 5, 500, 500, 1);
    auto framed = zoom("z", 1, 5, 500, 500);
    framed.framingTarget = "field";
    auto following = zoom("z", 1, 5, 500, 500);
    following.trackingMode = ZoomTrackingMode::follow;
    for (const auto& segment : {user, unzoomed, framed, following})
        EXPECT_EQ(attach({segment}, moving)[0], segment);
}

TEST(ZoomCursorPaths, AZoomHandingOffWithinAQuarterSecondFollowsToItsEnd) {
    // Inside the band until the hold ends, outside in the ramp out.
    const auto points = samples({{3.0, 560, 500}, {4.8, 950, 500}, {4.9, 960, 500}});
    const auto handed = attach({zoom("z", 1, 5, 500, 500), zoom("y", 5.25, 7, 1500, 300)}, points);
    EXPECT_EQ(handed[0].pathOrigin, "cursorPath");
    EXPECT_EQ(times(handed[0]).back(), 4.9);
    const auto alone = attach({zoom("z", 1, 5, 500, 500), zoom("y", 5.26, 7, 1500, 300)}, points);
    EXPECT_FALSE(alone[0].centerKeyframes);
}

TEST(ZoomCursorPaths, ASynthesizedPanKeepsItsPanUnlessTheCursorMovedFirst) {
    auto pan = zoom("p", 1, 5, 500, 500);
    pan.trackingMode = ZoomTrackingMode::follow;
    pan.pathOrigin = "synthesizedPan";
    pan.centerKeyframes = {{2.0, 500, 500}, {2.8, 1400, 500}, {3.8, 1400, 500}};
    EXPECT_EQ(attach({pan}, samples({{2.0, 900, 500}, {2.5, 950, 500}}))[0], pan);

    const auto early = attach({pan}, samples({{1.5, 900, 500}, {1.6, 950, 500}}))[0];
    EXPECT_EQ(early.pathOrigin, "cursorPath");
    EXPECT_EQ(times(early), (std::vector<double>{1.3, 1.5, 1.6, 2.8, 3.8}));  // ends on the pan's parked tail
}

TEST(ZoomCursorPaths, TheComfortBandAndItsEdges) {
    const Rect crop(20, 230, 960, 540);
    auto path = [](std::vector<std::pair<double, double>> points) {
        std::vector<ZoomPathKeyframe> result;
        double t = 0;
        for (const auto& [x, y] : points) result.push_back({t += 0.1, x, y});
        return result;
    };
    EXPECT_FALSE(
        ZoomCursorPaths::cursorPathNeedsFollow(path({{600, 500}, {900, 500}}), crop, kMaster, false));
    EXPECT_TRUE(
        ZoomCursorPaths::cursorPathNeedsFollow(path({{600, 500}, {1000, 500}}), crop, kMaster, false));
    EXPECT_TRUE(ZoomCursorPaths::cursorPathNeedsFollow(path({{600, 500}, {900, 500}}), crop, kMaster, true));
    // A crop on the picture's left edge keeps no margin there.
    const Rect edge(0, 230, 960, 540);
    EXPECT_FALSE(ZoomCursorPaths::cursorPathNeedsFollow(path({{0, 500}, {0, 520}}), edge, kMaster, true));
    EXPECT_TRUE(ZoomCursorPaths::cursorPathNeedsFollow(path({{20, 500}, {20, 520}}), crop, kMaster, true));
    EXPECT_FALSE(ZoomCursorPaths::isFollowWorthyPath(path({{0, 0}, {23.9, 0}})));
    EXPECT_TRUE(ZoomCursorPaths::isFollowWorthyPath(path({{0, 0}, {5, 5}, {24, 0}})));
}

}  // namespace
}  // namespace doziv
