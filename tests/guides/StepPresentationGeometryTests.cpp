#include "Composition/ZoomStepPresentationGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace doziv {
namespace {

using Geometry = ZoomStepPresentationGeometry;

void expectPoint(const std::optional<Point>& actual, Point expected, const char* what) {
    ASSERT_TRUE(actual) << what;
    EXPECT_NEAR(actual->x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual->y, expected.y, 1e-9) << what;
}

TEST(StepPresentationGeometry, ContentPointsMapBothWaysWithTheYFlip) {
    const Geometry g(Rect(0, 0, 1920, 1080), Rect(100, 50, 400, 300), Rect(0, 0, 800, 600), Size{800, 600},
                     true);
    struct Case {
        Point source, output;
    };
    const Case cases[] = {{{100, 50}, {0, 600}}, {{500, 350}, {800, 0}}, {{300, 200}, {400, 300}}};
    for (const auto& c : cases) {
        expectPoint(g.outputPoint(c.source, false), c.output, "to output");
        expectPoint(g.sourcePoint(c.output, false), c.source, "back to source");
    }
    // Screen anchoring ignores the crop: the master's top-left corner is the frame's top-left corner.
    expectPoint(g.outputPoint({0, 0}, true), {0, 600}, "screen anchored");
    expectPoint(g.outputPoint({1920, 1080}, true), {800, 0}, "screen anchored far corner");
}

TEST(StepPresentationGeometry, ContentAnchorsIncludeTheEdges) {
    const Geometry g(Rect(0, 0, 1920, 1080), Rect(100, 50, 400, 300), std::nullopt, Size{800, 600}, true);
    EXPECT_TRUE(g.containsContentAnchor({500, 350}));
    EXPECT_TRUE(g.containsContentAnchor({100, 50}));
    EXPECT_FALSE(g.containsContentAnchor({501, 200}));
    EXPECT_FALSE(g.containsContentAnchor({300, 49}));
    EXPECT_EQ(g.contentRect(), Rect(0, 0, 800, 600));
}

TEST(StepPresentationGeometry, ImpossibleCasesGiveNoValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Rect crop;
        Size output;
        Point source;
    };
    const Case cases[] = {
        {"crop of width 0", Rect(100, 50, 0, 300), Size{800, 600}, {100, 60}},
        {"crop of height 0", Rect(100, 50, 10, 0), Size{800, 600}, {100, 50}},
        {"no output size", Rect(100, 50, 400, 300), Size{0, 600}, {100, 60}},
        {"NaN point", Rect(100, 50, 400, 300), Size{800, 600}, {nan, 60}},
        {"NaN crop", Rect(nan, 50, 400, 300), Size{800, 600}, {100, 60}},
    };
    for (const auto& c : cases) {
        const Geometry g(Rect(0, 0, 1920, 1080), c.crop, std::nullopt, c.output, true);
        EXPECT_FALSE(g.outputPoint(c.source, false)) << c.name;
        if (std::isfinite(c.source.x)) {
            EXPECT_FALSE(g.sourcePoint({10, 10}, false)) << c.name;
        }
        EXPECT_FALSE(g.viewPoint(c.source, false, Rect(0, 0, 400, 300))) << c.name;
    }
    const Geometry g(Rect(0, 0, 1920, 1080), Rect(100, 50, 400, 300), std::nullopt, Size{800, 600}, true);
    EXPECT_FALSE(g.viewPoint({200, 200}, false, Rect(0, 0, 0, 300)));
    EXPECT_FALSE(g.sourcePointForView({5, 5}, false, Rect(0, 0, 400, 0)));
}

TEST(StepPresentationGeometry, ViewSpaceScalesTheOutputIntoTheVideoFrame) {
    const Geometry g(Rect(0, 0, 1920, 1080), Rect(100, 50, 400, 300), Rect(0, 0, 800, 600), Size{800, 600},
                     true);
    const Rect videoFrame(10, 20, 400, 300);
    // (300, 200) lands at output (400, 300): halved and moved by (10, 20).
    expectPoint(g.viewPoint({300, 200}, false, videoFrame), {210, 170}, "view");
    expectPoint(g.sourcePointForView({210, 170}, false, videoFrame), {300, 200}, "back from view");
    EXPECT_EQ(g.contentBox(videoFrame, true), videoFrame);
    const Geometry card(Rect(0, 0, 1920, 1080), Rect(100, 50, 400, 300), Rect(80, 60, 640, 480),
                        Size{800, 600}, true);
    EXPECT_EQ(card.contentBox(videoFrame, false), Rect(50, 50, 320, 240));
    const Geometry empty(Rect(0, 0, 1920, 1080), Rect(100, 50, 400, 300), std::nullopt, Size{0, 0}, true);
    EXPECT_EQ(empty.contentBox(videoFrame, true), Rect());
}

TEST(StepPresentationGeometry, EqualityComparesRectanglesAsRectangles) {
    const Geometry a(Rect(0, 0, 100, 100), Rect(10, 10, 50, 50), std::nullopt, Size{100, 100}, true);
    const Geometry b(Rect(100, 100, -100, -100), Rect(60, 60, -50, -50), Rect(0, 0, 100, 100), Size{100, 100},
                     true);
    const Geometry hidden(Rect(0, 0, 100, 100), Rect(10, 10, 50, 50), std::nullopt, Size{100, 100}, false);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, hidden);
}

}  // namespace
}  // namespace doziv
