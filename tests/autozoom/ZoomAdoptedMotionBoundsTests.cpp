#include "AutoZoom/ZoomAdoptedMotionBounds.h"

#include <gtest/gtest.h>

#include <limits>

using namespace doziv;
using Bounds = ZoomAdoptedMotionBounds;

namespace {

ZoomSegment pathSegment(std::vector<ZoomPathKeyframe> keyframes) {
    ZoomSegment segment;
    segment.scale = 2;  // crops of 960 × 540: at most 2304 px/s across, 1296 px/s up and down
    segment.trackingMode = ZoomTrackingMode::follow;
    segment.centerKeyframes = std::move(keyframes);
    return segment;
}

}  // namespace

TEST(ZoomAdoptedMotionBoundsTest, SpeedsAsTheCropEvaluationDrawsThePath) {
    const std::vector<ZoomPathKeyframe> line{{0, 0, 50}, {1, 100, 50}};
    const std::vector<ZoomPathKeyframe> upDown{{0, 0, 0}, {1, 100, 0}, {2, 0, 0}};
    struct Row {
        std::vector<ZoomPathKeyframe> path;
        double from, to;
        std::optional<Point> expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Row& row :
         {Row{line, 0, 1, Point{100, 0}}, Row{line, 0.1, 0.2, Point{100, 0}},
          // Tangents 100 and 0: the derivative peaks at a third of the interval.
          Row{upDown, 0, 2, Point{400.0 / 3, 0}}, Row{upDown, 0, 0.2, Point{100 + 0.2 * 200 - 0.04 * 300, 0}},
          Row{upDown, 5, 6, Point{0, 0}}, Row{{line[0]}, 0, 1, Point{0, 0}},
          Row{line, nan, 1, std::nullopt}}) {
        const auto speed = Bounds::maximumInterpolatedSpeedInValidPath(row.path, row.from, row.to);
        ASSERT_EQ(speed.has_value(), row.expected.has_value()) << row.from;
        if (!speed) continue;
        EXPECT_NEAR(speed->x, row.expected->x, 1e-9) << row.from << "…" << row.to;
        EXPECT_NEAR(speed->y, row.expected->y, 1e-9) << row.from << "…" << row.to;
    }
}

TEST(ZoomAdoptedMotionBoundsTest, FastAdoptedMotionOnlyWhereTheReplacedWasAsFast) {
    const Rect master(0, 0, 1920, 1080);
    const auto slow = pathSegment({{0, 500, 540}, {1, 600, 540}, {2, 700, 540}});
    const auto fast = pathSegment({{0, 500, 540}, {1, 500, 540}, {1.1, 1000, 540}, {2, 1000, 540}});
    EXPECT_TRUE(Bounds::adoptedMotionIsBounded(fast, slow, 0, 2, master));
    EXPECT_FALSE(Bounds::adoptedMotionIsBounded(slow, fast, 0, 2, master));
    EXPECT_TRUE(Bounds::adoptedMotionIsBounded(fast, fast, 0, 2, master));
    EXPECT_TRUE(Bounds::adoptedMotionIsBounded(slow, fast, 1.5, 2, master));  // outside the fast leg

    auto backwards = fast;
    (*backwards.centerKeyframes)[2].t = 0.5;
    EXPECT_FALSE(Bounds::adoptedMotionIsBounded(slow, backwards, 0, 2, master));
    EXPECT_FALSE(Bounds::adoptedMotionIsBounded(ZoomSegment{}, slow, 0, 2, master));
}
