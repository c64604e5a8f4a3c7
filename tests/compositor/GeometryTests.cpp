#include "Compositor/CameraBubbleRenderer.h"
#include "Compositor/ScreenCardRenderer.h"
#include "Compositor/ZoomCameraGeometryResolver.h"
#include "Compositor/ZoomCameraLayerCompositor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace doziv {
namespace {

namespace R = ZoomCameraGeometryResolver;

ZoomCameraEvent place(double t, double x, double y = 100, double w = 200, double h = 200) {
    ZoomCameraEvent e;
    e.t = t;
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    return e;
}
ZoomCameraEvent hide(double t) {
    ZoomCameraEvent e;
    e.t = t;
    e.visible = false;
    return e;
}
ZoomCameraEvent mirror(double t, bool value) {
    ZoomCameraEvent e;
    e.t = t;
    e.mirrored = value;
    return e;
}
ZoomCameraTimeline track(std::vector<ZoomCameraEvent> events) {
    ZoomCameraTimeline timeline;
    timeline.events = std::move(events);
    return timeline;
}

TEST(CameraGeometryResolver, RectanglesOverTime) {
    auto discrete = place(1.3, 300);
    discrete.isDiscretePlacement = true;
    ZoomCameraEvent mirroring = mirror(1.1, true);
    struct Case {
        std::string name;
        ZoomCameraTimeline timeline;
        double time;
        std::optional<double> x;  // absent: no rectangle
    };
    const Case cases[] = {
        {"empty track", track({}), 1, std::nullopt},
        {"before the only placement", track({place(5, 100)}), 2, 100},
        {"after the only placement", track({place(5, 100)}), 9, 100},
        {"hide first: nothing before it", track({hide(1), place(3, 50)}), 0.5, std::nullopt},
        {"hide first: nothing at it", track({hide(1), place(3, 50)}), 1, std::nullopt},
        {"eased move", track({place(1, 0), place(1.3, 300)}), 1.15, 150},
        {"linear short move", track({place(1, 0), place(1.1, 300)}), 1.05, 150},
        {"gap too long: stays", track({place(1, 0), place(1.4, 300)}), 1.2, 0},
        {"gap too long: jumps", track({place(1, 0), place(1.4, 300)}), 1.4, 300},
        {"discrete placement", track({place(1, 0), discrete}), 1.15, 0},
        {"hide between stops the move", track({place(1, 0), hide(1.1), place(1.3, 300)}), 1.05, 0},
        {"mirroring between does not", track({place(1, 0), mirroring, place(1.3, 300)}), 1.15, 150},
        {"unsorted events are put in order", track({place(1.3, 300), place(1, 0)}), 1.15, 150},
    };
    for (const auto& c : cases) {
        const auto rect = R::bubbleRect(c.time, c.timeline);
        ASSERT_EQ(rect.has_value(), c.x.has_value()) << c.name;
        if (rect) EXPECT_NEAR(rect->origin.x, *c.x, 1e-9) << c.name;
    }
}

TEST(CameraGeometryResolver, ShowAndHideTransitions) {
    auto prepared = [](ZoomCameraEvent e, double duration) {
        e.preparedVisibilityDuration = duration;
        return e;
    };
    struct Case {
        std::string name;
        ZoomCameraTimeline timeline;
        double time;
        bool reduceMotion;
        std::optional<double> opacity;  // absent: not drawn
        double scale;                   // of the 200-pixel bubble
    };
    const Case cases[] = {
        {"hide halfway", track({place(0, 100), hide(10)}), 10.125, false, 0.5, 0.925},
        {"hidden at the end", track({place(0, 100), hide(10)}), 10.25, false, std::nullopt, 0},
        {"show early", track({hide(10), place(12, 100)}), 12.0625, false, 0.125, 0.86875},
        {"shown at the end", track({hide(10), place(12, 100)}), 12.25, false, 1, 1},
        {"placement at the start shows at once", track({place(0, 100)}), 0.01, false, 1, 1},
        {"prepared 0 hides at once", track({place(0, 100), prepared(hide(10), 0)}), 10, false, std::nullopt,
         0},
        {"prepared 0 shows at once", track({hide(10), prepared(place(12, 100), 0)}), 12, false, 1, 1},
        {"prepared 0.1 shortens", track({place(0, 100), prepared(hide(10), 0.1)}), 10.11, false, std::nullopt,
         0},
        {"prepared 2 does not lengthen", track({place(0, 100), prepared(hide(10), 2)}), 10.25, false,
         std::nullopt, 0},
        {"reduce motion hides at once", track({place(0, 100), hide(10)}), 10.01, true, std::nullopt, 0},
        {"reduce motion shows at once", track({hide(10), place(12, 100)}), 12.01, true, 1, 1},
    };
    for (const auto& c : cases) {
        const auto p = R::bubblePresentation(c.time, c.timeline, c.reduceMotion);
        ASSERT_EQ(p.has_value(), c.opacity.has_value()) << c.name;
        if (!p) continue;
        EXPECT_NEAR(p->opacity, *c.opacity, 1e-9) << c.name;
        EXPECT_NEAR(p->rect.size.width, 200 * c.scale, 1e-9) << c.name;
        EXPECT_NEAR(p->rect.origin.x + p->rect.size.width / 2, 200, 1e-9) << c.name << ": centre kept";
    }
    // A scene-transition hide runs 0.8 s on the cinematic curve and ends at 0.7 of the size.
    auto sceneHide = hide(10);
    sceneHide.sceneTransition = true;
    const auto timeline = track({place(0, 100), sceneHide});
    const auto late = R::bubblePresentation(10.79, timeline, false);
    ASSERT_TRUE(late);
    EXPECT_NEAR(late->opacity, 1 - R::cinematicZoomOut(0.79 / 0.8), 1e-9);
    EXPECT_LT(late->rect.size.width, 200 * 0.72);
    EXPECT_FALSE(R::bubblePresentation(10.8, timeline, false));
    EXPECT_NEAR(R::cinematicZoomOut(0), 0, 1e-12);
    EXPECT_NEAR(R::cinematicZoomOut(1), 1, 1e-12);
}

TEST(CameraGeometryResolver, Mirroring) {
    auto timeline = track({mirror(3, true), mirror(6, false)});
    EXPECT_FALSE(R::mirrored(2, timeline));
    EXPECT_TRUE(R::mirrored(3, timeline));
    EXPECT_TRUE(R::mirrored(5.9, timeline));
    EXPECT_FALSE(R::mirrored(6, timeline));
    timeline.events.clear();
    timeline.mirrored = true;
    EXPECT_TRUE(R::mirrored(1, timeline));
}

TEST(CompositorMappings, MasterToOutputAndSourcePixels) {
    using C = ZoomCameraLayerCompositor;
    EXPECT_EQ(C::outputBubbleRect(Rect(1, 2, 3, 4), Rect(0, 0, 0, 1080), Rect(0, 0, 1280, 720)), Rect());
    EXPECT_EQ(C::outputBubbleRect(Rect(0, 0, 192, 108), Rect(0, 0, 1920, 1080), Rect(0, 0, 1280, 720)),
              Rect(0, 648, 128, 72));
    EXPECT_EQ(C::sourcePixelRect(Rect(10, 20, 50, 30), Rect(0, 0, 100, 100), Rect(0, 0, 200, 200)),
              Rect(20, 100, 100, 60));
    EXPECT_EQ(C::sourcePixelRectTopDown(Rect(10, 20, 50, 30), Rect(0, 0, 100, 100), Size{200, 200}),
              Rect(20, 40, 100, 60));
    // The card: the crop scaled to the padded output, centred.
    const Rect card = ScreenCardRenderer::cardRect(Size{1920, 1080}, Size{960, 540}, 0.88);
    EXPECT_NEAR(card.origin.x, 115.2, 1e-9);
    EXPECT_NEAR(card.origin.y, 64.8, 1e-9);
    EXPECT_NEAR(card.size.width, 1689.6, 1e-9);
    EXPECT_NEAR(card.size.height, 950.4, 1e-9);
    EXPECT_EQ(ScreenCardRenderer::cardRect(Size{1920, 1080}, Size{0.5, 540}, 0.88), Rect(0, 0, 1920, 1080));
}

TEST(CameraBubbleLook, StyleNumbers) {
    ZoomCameraStyle style;
    style.shape = "circle";
    style.cornerRadiusFraction = 0.5;
    style.shadowEnabled = true;
    auto g = CameraBubbleRenderer::geometry(style, 200, 200, 1080);
    EXPECT_DOUBLE_EQ(g.shadowOpacity, 0.3);  // defaults: black, 0.3, radius 10, straight below
    EXPECT_DOUBLE_EQ(g.shadowRadius, 10);
    EXPECT_DOUBLE_EQ(g.shadowOffsetY, 0);
    EXPECT_DOUBLE_EQ(g.cornerRadius, 100);
    style.cornerRadiusFraction = 0.7;  // capped at a circle
    EXPECT_DOUBLE_EQ(CameraBubbleRenderer::geometry(style, 200, 100, 1080).cornerRadius, 50);
    style.borderWidth = 0.25;
    EXPECT_EQ(CameraBubbleRenderer::geometry(style, 200, 200, 1080).borderWidth, 0);
    style.borderWidth = 0.3;
    style.borderColor = std::vector<double>{1, 0, 0};  // three components: white at 30 %
    g = CameraBubbleRenderer::geometry(style, 200, 200, 2160);
    EXPECT_DOUBLE_EQ(g.borderWidth, 0.6);  // scaled with the output
    EXPECT_DOUBLE_EQ(g.shadowRadius, 20);
    EXPECT_EQ(g.borderColor, PixelColor::fromStraight(1, 1, 1, 0.3));

    // Zoom and pan of the camera inside the bubble: a 400×200 picture in a 100×100 bubble.
    const Rect bubble(0, 0, 100, 100);
    struct Case {
        std::optional<double> scale, offsetX;
        bool mirrored;
        Rect expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, Rect(100, 0, 200, 200)},  // centred, fills the height
        {5.0, std::nullopt, false, Rect(500.0 / 3, 200.0 / 3, 200.0 / 3, 200.0 / 3)},  // 5 acts as 3
        {0.5, std::nullopt, false, Rect(100, 0, 200, 200)},                            // 0.5 acts as 1
        {std::nullopt, 1.0, false, Rect(200, 0, 200, 200)},  // right edge touches the bubble's right edge
        {std::nullopt, 1.0, true, Rect(0, 0, 200, 200)},     // the same pan on the flipped picture
    };
    for (const auto& c : cases) {
        ZoomCameraStyle s;
        s.cropScale = c.scale;
        s.cropOffsetX = c.offsetX;
        const Rect r = CameraBubbleRenderer::cameraSourceRect(s, 400, 200, bubble, c.mirrored);
        EXPECT_NEAR(r.origin.x, c.expected.origin.x, 1e-9);
        EXPECT_NEAR(r.origin.y, c.expected.origin.y, 1e-9);
        EXPECT_NEAR(r.size.width, c.expected.size.width, 1e-9);
    }
}

}  // namespace
}  // namespace doziv
