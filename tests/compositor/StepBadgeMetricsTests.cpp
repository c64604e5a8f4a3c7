#include "Compositor/ZoomStepBadgeMetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace doziv {
namespace {

using Metrics = ZoomStepBadgeMetrics;
using Entrance = ZoomStepEntranceAnimation;

TEST(StepBadgeMetrics, OpacityFollowsFadesAndTheFadeEntrance) {
    struct Case {
        double t, opacity, fadeIn, fadeOut;
        Entrance entrance;
        double alpha;
    };
    // Shown from 10 s to 20 s.
    const Case cases[] = {
        {10.15, 1, 0.5, 0, Entrance::fade, 0.15},
        {10.15, 1, 0.5, 0, Entrance::pop, 0.3},
        {15, 0.8, 0.5, 1, Entrance::fade, 0.8},
        {19.5, 1, 0, 1, Entrance::none, 0.5},
        {15, 1.7, 0, 0, Entrance::none, 1},
        {15, -1, 0, 0, Entrance::none, 0},
        {10.0005, 1, 0.0005, 0, Entrance::none, 1},  // fades this short are ignored
        {15, std::numeric_limits<double>::quiet_NaN(), 0, 0, Entrance::none, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Metrics::alphaAt(c.t, 10, 20, c.opacity, c.fadeIn, c.fadeOut, c.entrance), c.alpha, 1e-12)
            << c.t;
}

TEST(StepBadgeMetrics, EntranceScales) {
    struct Case {
        Entrance entrance;
        double age, scale;
    };
    const double pi = std::acos(-1.0);
    const Case cases[] = {
        {Entrance::pop, 0, 0.6},
        {Entrance::pop, 0.245, 1.08},
        {Entrance::pop, 0.35, 1.0},
        {Entrance::pop, 0.2975, 1.04},
        {Entrance::bounce, 0.0625, 1 + 0.25 * std::exp(-0.5) * std::sin(pi / 2)},
        {Entrance::bounce, 0.5, 1},
        {Entrance::pulse, 0.125, 1 + 0.05 * (1 - 0.125 / 1.5)},
        {Entrance::pulse, 0.25, 1},  // sin(π) is 0 up to rounding: no scale
        {Entrance::fade, 0.1, 1},
        {Entrance::none, 0.1, 1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Metrics::entranceScale(c.age, c.entrance), c.scale, 1e-9) << c.age;
    EXPECT_EQ(Metrics::entrance("bounce"), Entrance::bounce);
    EXPECT_EQ(Metrics::entrance("Pop"), Entrance::none);
}

TEST(StepBadgeMetrics, DiameterFollowsTheOutputAndTheCard) {
    const Size output{1920, 1080};
    EXPECT_DOUBLE_EQ(Metrics::diameter(44, output, std::nullopt, false), 44);
    EXPECT_DOUBLE_EQ(Metrics::diameter(44, Size{3840, 2160}, std::nullopt, false), 88);
    EXPECT_DOUBLE_EQ(Metrics::diameter(44, output, Rect(0, 0, 960, 540), false), 22);
    EXPECT_DOUBLE_EQ(Metrics::diameter(44, output, Rect(0, 0, 960, 540), true), 44);
    EXPECT_DOUBLE_EQ(Metrics::diameter(44, output, Rect(0, 0, 1, 1), false), 44);
    EXPECT_DOUBLE_EQ(Metrics::diameter(400, output, Rect(0, 0, 10, 10), false), 20);  // ratio floor 0.05
    EXPECT_DOUBLE_EQ(Metrics::diameter(4, output, std::nullopt, false), 8);
}

TEST(StepBadgeMetrics, LayoutPadsForBorderShadowAndGlow) {
    auto circle = Metrics::layout("filledCircle", 44, 300, 2, 6, 10);
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->bodyWidth, 44);
    EXPECT_DOUBLE_EQ(circle->border, 2);
    EXPECT_EQ(circle->padding, 26);  // ceil(2 + 2 × 10 + 4)
    EXPECT_EQ(circle->bitmapWidth, 96);
    EXPECT_EQ(circle->bitmapHeight, 96);
    auto rounded = Metrics::layout("roundedBadge", 44, 60, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->bodyWidth, 82);  // 0.5 × 44 + 60: wider than high
    EXPECT_EQ(rounded->bitmapWidth, 90);
    EXPECT_EQ(rounded->bitmapHeight, 52);
    EXPECT_EQ(Metrics::layout("roundedBadge", 44, 5, {}, {}, {})->bodyWidth, 44);
    EXPECT_FALSE(Metrics::layout("filledCircle", 0, 0, {}, {}, {}));
    EXPECT_FALSE(Metrics::layout("filledCircle", std::numeric_limits<double>::infinity(), 0, {}, {}, {}));
    EXPECT_FALSE(Metrics::layout("filledCircle", 44, 0, {}, 1e12, {}));
}

TEST(StepBadgeMetrics, ColoursFromHexTexts) {
    const auto violet = Metrics::color("#7C3AED");
    ASSERT_TRUE(violet);
    EXPECT_EQ(Metrics::color("7c3aedff"), violet);
    EXPECT_EQ(Metrics::color(" \n#7C3AED\t"), violet);
    EXPECT_NEAR(violet->red, Metrics::fallbackFill.red, 0.001);
    EXPECT_NEAR(violet->green, Metrics::fallbackFill.green, 0.001);
    EXPECT_NEAR(violet->blue, Metrics::fallbackFill.blue, 0.001);
    EXPECT_EQ(Metrics::color("FFFFFF80"), (ZoomStepBadgeColor{1, 1, 1, 128 / 255.0}));
    for (const char* bad : {"7C3AE", "##7C3AED", "7C3AEG", "", "#", "7C3AED0"})
        EXPECT_FALSE(Metrics::color(bad)) << bad;
}

}  // namespace
}  // namespace doziv
