#include "ViewScreenshot.h"
#include "Views/Shared/ImageCanvasZoomControls.h"
#include "Views/Shared/ImageCropOverlay.h"
#include "Views/Shared/ZoomableImageCanvas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace doziv {
namespace {

QImage testImage() {
    QImage image(2000, 1000, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 110, 200));
    QPainter p(&image);
    p.fillRect(QRect(200, 200, 600, 400), QColor(240, 240, 240));
    return image;
}

void drag(QWidget* target, QPointF from, QPointF to) {
    QMouseEvent press(QEvent::MouseButtonPress, from, target->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    for (int i = 1; i <= 4; ++i) {
        const QPointF at = from + (to - from) * (i / 4.0);
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, target->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

TEST(ZoomableImageCanvas, CropOverlayDrawsMovesAndResizesOverTheFittedImage) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* canvas = new ZoomableImageCanvas;
    canvas->setImage(testImage());
    canvas->setFixedSize(828, 428);
    auto* controls = new ImageCanvasZoomControls(canvas);
    column->addWidget(canvas);
    column->addWidget(controls, 0, Qt::AlignHCenter);
    auto* overlay = new ImageCropOverlay(canvas);
    window.show();
    QApplication::processEvents();

    EXPECT_EQ(canvas->imageFrame(), QRectF(14, 14, 800, 400));
    EXPECT_EQ(controls->percentageLabel()->text(), "40%");
    EXPECT_FALSE(controls->zoomOutButton()->isEnabled());
    EXPECT_FALSE(controls->fitButton()->isEnabled());

    // Full frame: a drag inside draws a new crop from where it began.
    drag(overlay, {214, 114}, {614, 314});
    EXPECT_EQ(overlay->crop(), (GuideNormalizedRect{0.25, 0.25, 0.5, 0.5}));
    // The body moves it; the right edge stops at the image.
    drag(overlay, {414, 214}, {494, 214});
    EXPECT_NEAR(overlay->crop().x, 0.35, 1e-9);
    drag(overlay, {14 + 0.85 * 800, 214}, {900, 214});
    EXPECT_NEAR(overlay->crop().x + overlay->crop().w, 1.0, 1e-9);
    EXPECT_TRUE(std::holds_alternative<GuideCropGeometry::Corner>(overlay->targetAt({14 + 0.35 * 800, 114})));
    EXPECT_EQ(std::get<ImageCropOverlay::Surface>(overlay->targetAt({5, 5})),
              ImageCropOverlay::Surface::none);
    test::saveViewScreenshot(&window, "image-crop-overlay");

    // Zooming in by the button, then scrolling while zoomed.
    controls->zoomInButton()->click();
    EXPECT_EQ(canvas->zoom().scale, 1.5);
    EXPECT_EQ(controls->percentageLabel()->text(), "60%");
    EXPECT_TRUE(controls->fitButton()->isEnabled());
    const double top = canvas->imageFrame().top();
    QWheelEvent wheel({400, 200}, canvas->mapToGlobal(QPointF(400, 200)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(overlay, &wheel);
    EXPECT_NEAR(canvas->imageFrame().top(), top + 12, 1e-9);
    test::saveViewScreenshot(&window, "image-canvas-zoomed");
    controls->fitButton()->click();
    EXPECT_EQ(canvas->zoom(), ImageCanvasZoom::fitted());
}

}  // namespace
}  // namespace doziv
