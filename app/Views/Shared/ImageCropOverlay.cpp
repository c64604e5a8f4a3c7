#include "Views/Shared/ImageCropOverlay.h"

#include "Views/Shared/ThemePalette.h"
#include "Views/Shared/ZoomableImageCanvas.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <array>
#include <cmath>

namespace doziv {
namespace {

using Edge = GuideCropGeometry::Edge;
using Corner = GuideCropGeometry::Corner;

constexpr std::array<Edge, 4> edges = {Edge::top, Edge::bottom, Edge::left, Edge::right};
constexpr std::array<Corner, 4> corners = {Corner::topLeft, Corner::topRight, Corner::bottomLeft,
                                           Corner::bottomRight};

QPointF edgeCentre(Edge edge, QRectF c) {
    switch (edge) {
        case Edge::top:
            return {c.center().x(), c.top()};
        case Edge::bottom:
            return {c.center().x(), c.bottom()};
        case Edge::left:
            return {c.left(), c.center().y()};
        case Edge::right:
            return {c.right(), c.center().y()};
    }
    return c.center();
}

QPointF cornerPoint(Corner corner, QRectF c) {
    switch (corner) {
        case Corner::topLeft:
            return c.topLeft();
        case Corner::topRight:
            return c.topRight();
        case Corner::bottomLeft:
            return c.bottomLeft();
        case Corner::bottomRight:
            return c.bottomRight();
    }
    return c.center();
}

bool horizontal(Edge edge) {
    return edge == Edge::top || edge == Edge::bottom;
}

QRectF centred(QPointF centre, QSizeF size) {
    return {centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()};
}

}  // namespace

ImageCropOverlay::ImageCropOverlay(ZoomableImageCanvas* canvas) : QWidget(canvas), canvas_(canvas) {
    setGeometry(canvas->rect());
    setMouseTracking(true);
    connect(canvas, &ZoomableImageCanvas::frameChanged, this, [this] {
        setGeometry(canvas_->rect());
        update();
    });
}

void ImageCropOverlay::setCrop(const GuideNormalizedRect& crop) {
    if (crop == crop_) return;
    crop_ = crop;
    emit cropChanged(crop_);
    update();
}

QRectF ImageCropOverlay::frame() const {
    return canvas_->imageFrame();
}

QRectF ImageCropOverlay::edgeHandleRect(Edge edge, QRectF crop) {
    // 24 × 7 bars, padded 9 across and 6 along for easier hitting.
    const QSizeF padded = horizontal(edge) ? QSizeF(24 + 12, 7 + 18) : QSizeF(7 + 18, 24 + 12);
    return centred(edgeCentre(edge, crop), padded);
}

QRectF ImageCropOverlay::cornerHandleRect(Corner corner, QRectF crop) {
    return centred(cornerPoint(corner, crop), QSizeF(14 + 16, 14 + 16));
}

ImageCropOverlay::Target ImageCropOverlay::targetAt(QPointF p) const {
    const QRectF f = frame();
    if (f.isEmpty()) return Surface::none;
    const QRectF c = GuideCropGeometry::canvasRect(crop_, f);
    // Drawn last, so on top: corners above edges above the body.
    for (auto it = corners.rbegin(); it != corners.rend(); ++it) {
        if (cornerHandleRect(*it, c).contains(p)) return *it;
    }
    for (auto it = edges.rbegin(); it != edges.rend(); ++it) {
        if (edgeHandleRect(*it, c).contains(p)) return *it;
    }
    if (c.contains(p)) return Surface::body;
    if (f.contains(p)) return Surface::draw;
    return Surface::none;
}

void ImageCropOverlay::paintEvent(QPaintEvent*) {
    const QRectF f = frame();
    if (f.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF c = GuideCropGeometry::canvasRect(crop_, f);
    QPainterPath dim;
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(f);
    dim.addRect(c);
    p.fillPath(dim, QColor(0, 0, 0, static_cast<int>(0.45 * 255)));

    const QColor accent = ThemePalette::accent();
    p.setPen(QPen(accent, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(c.adjusted(0.75, 0.75, -0.75, -0.75));  // the border sits inside the crop

    p.setBrush(Qt::white);
    for (Edge e : edges) {
        const QSizeF bar = horizontal(e) ? QSizeF(24, 7) : QSizeF(7, 24);
        const QRectF r = centred(edgeCentre(e, c), bar).adjusted(0.75, 0.75, -0.75, -0.75);
        p.drawRoundedRect(r, 3.5, 3.5);
    }
    for (Corner k : corners)
        p.drawEllipse(centred(cornerPoint(k, c), QSizeF(14, 14)).adjusted(0.75, 0.75, -0.75, -0.75));
}

void ImageCropOverlay::mousePressEvent(QMouseEvent* event) {
    const Target target = targetAt(event->position());
    if (std::holds_alternative<Surface>(target) && std::get<Surface>(target) == Surface::none) {
        event->ignore();
        return;
    }
    dragTarget_ = target;
    dragStart_ = event->position();
    dragStartCrop_.reset();
    dragging_ = false;
    event->accept();
}

void ImageCropOverlay::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (!(event->buttons() & Qt::LeftButton)) {
        updateCursor(at);
        return;
    }
    const QPointF travel = at - dragStart_;
    const double distance = std::hypot(travel.x(), travel.y());
    const QRectF f = frame();
    if (const auto* edge = std::get_if<Edge>(&dragTarget_)) {
        if (distance >= 1 || dragging_) setCrop(GuideCropGeometry::resize(crop_, *edge, at, f));
    } else if (const auto* corner = std::get_if<Corner>(&dragTarget_)) {
        if (distance >= 1 || dragging_) setCrop(GuideCropGeometry::resize(crop_, *corner, at, f));
    } else if (std::get<Surface>(dragTarget_) == Surface::body) {
        if (distance < 1 && !dragging_) return;
        if (!dragStartCrop_) dragStartCrop_ = crop_;
        setCrop(GuideCropGeometry::move(*dragStartCrop_, dragStart_, at, f));
    } else if (std::get<Surface>(dragTarget_) == Surface::draw) {
        if (distance < GuideCropGeometry::drawThreshold && !dragging_) return;
        if (!dragStartCrop_) dragStartCrop_ = crop_;
        setCrop(GuideCropGeometry::draw(*dragStartCrop_, dragStart_, at, f));
    } else {
        return;
    }
    dragging_ = true;
}

void ImageCropOverlay::mouseReleaseEvent(QMouseEvent* event) {
    dragTarget_ = Surface::none;
    dragStartCrop_.reset();
    dragging_ = false;
    updateCursor(event->position());
}

// Scrolling belongs to the canvas under the overlay.
void ImageCropOverlay::wheelEvent(QWheelEvent* event) {
    QCoreApplication::sendEvent(canvas_, event);
}

void ImageCropOverlay::updateCursor(QPointF p) {
    const Target target = targetAt(p);
    if (const auto* edge = std::get_if<Edge>(&target)) {
        setCursor(horizontal(*edge) ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    } else if (std::holds_alternative<Corner>(target)) {
        setCursor(Qt::CrossCursor);
    } else if (std::get<Surface>(target) == Surface::body) {
        setCursor(crop_.isFullFrame() ? Qt::CrossCursor : Qt::OpenHandCursor);
    } else if (std::get<Surface>(target) == Surface::draw) {
        setCursor(Qt::CrossCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

}  // namespace doziv
