#include "Utilities/GuideCropGeometry.h"
#include "Utilities/ImageCanvasZoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace doziv {
namespace {

const QSizeF image{2000, 1000};
const QSizeF canvas{828, 428};

void expectRect(QRectF actual, QRectF expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

void expectCrop(const GuideNormalizedRect& actual, const GuideNormalizedRect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.w, expected.w, 1e-9);
    EXPECT_NEAR(actual.h, expected.h, 1e-9);
}

TEST(ImageCanvasZoom, FramesFitCentreAndClampToTheMargins) {
    struct Case {
        ImageCanvasZoom zoom;
        QRectF frame;
    };
    const std::vector<Case> cases = {
        {{1, {0.5, 0.5}}, {14, 14, 800, 400}}, {{2, {0.5, 0.5}}, {-386, -186, 1600, 800}},
        {{2, {0, 0}}, {14, 14, 1600, 800}},    {{2, {1, 0.5}}, {-786, -186, 1600, 800}},
        {{1, {0, 0}}, {14, 14, 800, 400}},  // a fitted image stays centred wherever the centre points
    };
    for (const auto& c : cases) expectRect(c.zoom.imageFrame(image, canvas), c.frame);

    const QRectF fitted = ImageCanvasZoom::fitted().imageFrame(image, canvas);
    EXPECT_DOUBLE_EQ(ImageCanvasZoom::displayScale(fitted, image), 0.4);
    EXPECT_EQ(ImageCanvasZoom::displayScaleLabel(0.4), "40%");
    EXPECT_EQ(ImageCanvasZoom::displayScaleLabel(0.125), "13%");
    EXPECT_EQ(ImageCanvasZoom::displayScaleLabel(0), "");

    // No image: an empty frame and no scale; a canvas smaller than its margins still fits something.
    EXPECT_TRUE(ImageCanvasZoom{}.imageFrame({0, 100}, canvas).isEmpty());
    EXPECT_EQ(ImageCanvasZoom::displayScale({}, {0, 0}), 0);
    EXPECT_GT(ImageCanvasZoom::fittedSize(image, {10, 10}).width(), 0);
}

TEST(ImageCanvasZoom, ButtonsPinchAndSmartZoom) {
    EXPECT_EQ(ImageCanvasZoom({1.5, {0.2, 0.3}}).zoomedOut(), ImageCanvasZoom::fitted());
    EXPECT_NEAR(ImageCanvasZoom({1.6, {0.2, 0.3}}).zoomedOut().scale, 1.0667, 1e-4);
    EXPECT_EQ(ImageCanvasZoom({1.6, {0.2, 0.3}}).zoomedOut().center, QPointF(0.2, 0.3));
    EXPECT_EQ(ImageCanvasZoom({1.57, {0.2, 0.3}}).zoomedOut(), ImageCanvasZoom::fitted());
    EXPECT_EQ(ImageCanvasZoom({6, {0.5, 0.5}}).zoomedIn().scale, 8);
    EXPECT_FALSE(ImageCanvasZoom({8, {0.5, 0.5}}).canZoomIn());
    EXPECT_FALSE(ImageCanvasZoom::fitted().canZoomOut());

    const QPointF anchor{214, 114};  // a quarter into the fitted image on both axes
    EXPECT_EQ(ImageCanvasZoom({1.5, {0.5, 0.5}}).pinched(-0.5, anchor, image, canvas).scale, 1);
    EXPECT_EQ(ImageCanvasZoom({2, {0.5, 0.5}}).pinched(10, anchor, image, canvas).scale, 8);

    // Smart zoom keeps the image point under the pointer where it was.
    const auto zoomed = ImageCanvasZoom::fitted().smartZoomed(anchor, image, canvas);
    EXPECT_EQ(zoomed.scale, 2);
    const QRectF before = ImageCanvasZoom::fitted().imageFrame(image, canvas);
    const QRectF after = zoomed.imageFrame(image, canvas);
    EXPECT_NEAR(GuideCropGeometry::unitPoint(anchor, before).x(),
                GuideCropGeometry::unitPoint(anchor, after).x(), 1e-9);
    EXPECT_NEAR(GuideCropGeometry::unitPoint(anchor, before).y(),
                GuideCropGeometry::unitPoint(anchor, after).y(), 1e-9);
    EXPECT_EQ(zoomed.smartZoomed(anchor, image, canvas), ImageCanvasZoom::fitted());
    // Without an image only the scale changes.
    EXPECT_EQ(ImageCanvasZoom::fitted().smartZoomed(anchor, {0, 0}, canvas),
              ImageCanvasZoom({2, {0.5, 0.5}}));
}

TEST(ImageCanvasZoom, ScrollPansOnlyWhenMagnified) {
    ImageCanvasZoom result;
    EXPECT_FALSE(ImageCanvasZoom::fitted().scrolled({0, 1}, false, image, canvas, result));

    const ImageCanvasZoom two{2, {0.5, 0.5}};
    ASSERT_TRUE(two.scrolled({0, 1}, false, image, canvas, result));
    EXPECT_NEAR(result.imageFrame(image, canvas).top(), -186 + 12, 1e-9);
    ASSERT_TRUE(two.scrolled({0, 1}, true, image, canvas, result));
    EXPECT_NEAR(result.imageFrame(image, canvas).top(), -186 + 1, 1e-9);
    ASSERT_TRUE(two.scrolled({0, 1000}, true, image, canvas, result));
    EXPECT_NEAR(result.imageFrame(image, canvas).top(), 14, 1e-9);  // held at the margin
    ASSERT_TRUE(two.scrolled({-5000, 0}, true, image, canvas, result));
    EXPECT_NEAR(result.imageFrame(image, canvas).right(), 828 - 14, 1e-9);
}

TEST(GuideCropGeometry, DrawMoveAndResizeStayInsideTheImage) {
    const QRectF frame{14, 14, 800, 400};
    auto at = [&](double u, double v) {
        return QPointF(frame.left() + u * frame.width(), frame.top() + v * frame.height());
    };
    const GuideNormalizedRect before{0.1, 0.1, 0.3, 0.3};

    // Drawing: too small keeps the crop as before; past the edge ends at the edge.
    expectCrop(GuideCropGeometry::draw(before, at(0.5, 0.5), at(0.51, 0.9), frame), before);
    expectCrop(GuideCropGeometry::draw(before, at(0.5, 0.5), at(1.4, -0.3), frame), {0.5, 0, 0.5, 0.5});

    // Moving stops at the image's edges.
    const GuideNormalizedRect crop{0.2, 0.2, 0.5, 0.5};
    expectCrop(GuideCropGeometry::move(crop, at(0.3, 0.3), at(5, 0.3), frame), {0.5, 0.2, 0.5, 0.5});
    expectCrop(GuideCropGeometry::move(crop, at(0.3, 0.3), at(0.3, -5), frame), {0.2, 0, 0.5, 0.5});

    // A full-frame crop is redrawn by a drag of 3 points or more, left alone by a shorter one.
    const GuideNormalizedRect full{0, 0, 1, 1};
    expectCrop(GuideCropGeometry::move(full, at(0.5, 0.5), at(0.5, 0.5) + QPointF(2, 2), frame), full);
    expectCrop(GuideCropGeometry::move(full, at(0.25, 0.25), at(0.75, 0.5), frame), {0.25, 0.25, 0.5, 0.25});

    // Edges and corners stop minSpan short of the opposite side.
    expectCrop(GuideCropGeometry::resize(crop, GuideCropGeometry::Edge::top, at(0.5, 0.95), frame),
               {0.2, 0.68, 0.5, 0.02});
    expectCrop(GuideCropGeometry::resize(crop, GuideCropGeometry::Edge::right, at(1.5, 0.5), frame),
               {0.2, 0.2, 0.8, 0.5});
    expectCrop(GuideCropGeometry::resize(crop, GuideCropGeometry::Corner::topLeft, at(0.99, 0.99), frame),
               {0.68, 0.68, 0.02, 0.02});
    expectCrop(GuideCropGeometry::resize(crop, GuideCropGeometry::Corner::bottomRight, at(0.9, 0.8), frame),
               {0.2, 0.2, 0.7, 0.6});

    // An empty frame maps everything to (0, 0): nothing can be drawn.
    expectCrop(GuideCropGeometry::draw(before, {10, 10}, {500, 300}, QRectF()), before);
}

TEST(GuideNormalizedRect, ClampsAndRecognisesTheFullFrame) {
    expectCrop(GuideNormalizedRect{-0.5, 0.9, 0.001, 2}.clamped(0.02), {0, 0, 0.02, 1});
    expectCrop(GuideNormalizedRect{0.9, 0.1, 0.5, 0.5}.clamped(0.02), {0.5, 0.1, 0.5, 0.5});
    EXPECT_TRUE((GuideNormalizedRect{0.001, 0.001, 0.999, 0.999}.isFullFrame()));
    EXPECT_FALSE((GuideNormalizedRect{0.0011, 0, 1, 1}.isFullFrame()));
    EXPECT_FALSE((GuideNormalizedRect{std::nan(""), 0, 1, 1}.isFullFrame()));
}

}  // namespace
}  // namespace doziv
