#include "Utilities/ImageCanvasZoom.h"

#include <algorithm>
#include <cmath>

namespace doziv {
namespace {

constexpr double m = ImageCanvasZoom::margin;

// One axis of a magnified image: centred when it fits inside the margins, else held so no more than
// the margin shows between its edge and the canvas edge.
double placed(double origin, double length, double canvas) {
    if (length + 2 * m <= canvas) return (canvas - length) / 2;
    return std::min(std::max(origin, canvas - m - length), m);
}

QPointF centreOf(double x, double y, double w, double h, QSizeF canvas) {
    return {(canvas.width() / 2 - x) / w, (canvas.height() / 2 - y) / h};
}

}  // namespace

QSizeF ImageCanvasZoom::fittedSize(QSizeF imageSize, QSizeF canvas) {
    const double availableW = std::max(canvas.width() - 2 * m, 1.0);
    const double availableH = std::max(canvas.height() - 2 * m, 1.0);
    if (!(imageSize.width() > 0 && imageSize.height() > 0)) return {0, 0};
    const double s = std::min(availableW / imageSize.width(), availableH / imageSize.height());
    return {imageSize.width() * s, imageSize.height() * s};
}

QRectF ImageCanvasZoom::imageFrame(QSizeF imageSize, QSizeF canvas) const {
    const QSizeF fit = fittedSize(imageSize, canvas);
    if (fit.width() <= 0 || fit.height() <= 0) return {};
    const double w = fit.width() * scale;
    const double h = fit.height() * scale;
    const double x = placed(canvas.width() / 2 - w * center.x(), w, canvas.width());
    const double y = placed(canvas.height() / 2 - h * center.y(), h, canvas.height());
    return {x, y, w, h};
}

ImageCanvasZoom ImageCanvasZoom::panned(QSizeF translation, QSizeF imageSize, QSizeF canvas) const {
    const QRectF f = imageFrame(imageSize, canvas);
    if (f.width() <= 0 || f.height() <= 0) return *this;
    const double x = placed(f.left() + translation.width(), f.width(), canvas.width());
    const double y = placed(f.top() + translation.height(), f.height(), canvas.height());
    return {scale, centreOf(x, y, f.width(), f.height(), canvas)};
}

ImageCanvasZoom ImageCanvasZoom::anchoredZoom(double newScale, QPointF p, QSizeF imageSize,
                                              QSizeF canvas) const {
    const QRectF f = imageFrame(imageSize, canvas);
    if (f.width() <= 0 || f.height() <= 0) return {newScale, center};
    const double w = f.width() / scale * newScale;
    const double h = f.height() / scale * newScale;
    const double x = placed(p.x() - (p.x() - f.left()) / f.width() * w, w, canvas.width());
    const double y = placed(p.y() - (p.y() - f.top()) / f.height() * h, h, canvas.height());
    return {newScale, centreOf(x, y, w, h, canvas)};
}

ImageCanvasZoom ImageCanvasZoom::pinched(double magnification, QPointF anchor, QSizeF imageSize,
                                         QSizeF canvas) const {
    const double s = std::clamp((magnification + 1) * scale, minScale, maxScale);
    return anchoredZoom(s, anchor, imageSize, canvas);
}

ImageCanvasZoom ImageCanvasZoom::smartZoomed(QPointF anchor, QSizeF imageSize, QSizeF canvas) const {
    if (scale > 1) return fitted();
    return anchoredZoom(2, anchor, imageSize, canvas);
}

ImageCanvasZoom ImageCanvasZoom::zoomedIn() const {
    return {std::min(scale * buttonStep, maxScale), center};
}

ImageCanvasZoom ImageCanvasZoom::zoomedOut() const {
    const double s = scale / buttonStep;
    // Close enough to fitted snaps back to it, centre and all.
    if (s < 1.05) return fitted();
    return {s, center};
}

bool ImageCanvasZoom::scrolled(QSizeF deltas, bool preciseDeltas, QSizeF imageSize, QSizeF canvas,
                               ImageCanvasZoom& result) const {
    if (scale <= 1) return false;
    const double factor = preciseDeltas ? 1 : lineScrollStep;
    result = panned(deltas * factor, imageSize, canvas);
    return true;
}

double ImageCanvasZoom::displayScale(QRectF frame, QSizeF imageSize) {
    if (!(imageSize.width() > 0)) return 0;
    return frame.width() / imageSize.width();
}

QString ImageCanvasZoom::displayScaleLabel(double displayScale) {
    if (!(displayScale > 0)) return {};
    return QString::number(static_cast<long long>(std::round(displayScale * 100))) + QLatin1Char('%');
}

}  // namespace doziv
