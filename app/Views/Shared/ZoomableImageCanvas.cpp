#include "Views/Shared/ZoomableImageCanvas.h"

#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

namespace doziv {

ZoomableImageCanvas::ZoomableImageCanvas(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ZoomableImageCanvas::setImage(const QImage& image) {
    // The owner decides whether a new image starts fitted; the state stays as it is.
    image_ = image;
    publish();
}

void ZoomableImageCanvas::setZoom(const ImageCanvasZoom& zoom) {
    if (zoom == zoom_) return;
    zoom_ = zoom;
    emit zoomChanged(zoom_);
    publish();
}

QRectF ZoomableImageCanvas::imageFrame() const {
    return zoom_.imageFrame(imageSize(), QSizeF(size()));
}

double ZoomableImageCanvas::displayScale() const {
    return ImageCanvasZoom::displayScale(imageFrame(), imageSize());
}

bool ZoomableImageCanvas::scroll(QSizeF deltas, bool preciseDeltas) {
    ImageCanvasZoom next;
    if (!zoom_.scrolled(deltas, preciseDeltas, imageSize(), QSizeF(size()), next)) return false;
    setZoom(next);
    return true;
}

void ZoomableImageCanvas::magnify(double magnification, QPointF location) {
    setZoom(zoom_.pinched(magnification, location, imageSize(), QSizeF(size())));
}

void ZoomableImageCanvas::smartMagnify(QPointF location) {
    setZoom(zoom_.smartZoomed(location, imageSize(), QSizeF(size())));
}

void ZoomableImageCanvas::publish() {
    emit frameChanged(imageFrame());
    const double scale = displayScale();
    if (scale != lastDisplayScale_) {
        lastDisplayScale_ = scale;
        emit displayScaleChanged(scale);
    }
    update();
}

void ZoomableImageCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setClipRect(rect());
    const QRectF frame = imageFrame();
    if (image_.isNull() || frame.isEmpty()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(frame, image_);
}

void ZoomableImageCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    publish();
}

void ZoomableImageCanvas::wheelEvent(QWheelEvent* event) {
    // Touchpads give pixel deltas; wheels give lines of 120 eighths of a degree.
    const bool precise = !event->pixelDelta().isNull();
    const QPointF d = precise ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 120.0;
    if (scroll(QSizeF(d.x(), d.y()), precise)) {
        event->accept();
    } else {
        event->ignore();  // an enclosing scroll area gets it
    }
}

bool ZoomableImageCanvas::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        const QPointF at = gesture->position();
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            magnify(gesture->value(), at);
            return true;
        }
        if (gesture->gestureType() == Qt::SmartZoomNativeGesture) {
            smartMagnify(at);
            return true;
        }
    }
    return QWidget::event(event);
}

}  // namespace doziv
