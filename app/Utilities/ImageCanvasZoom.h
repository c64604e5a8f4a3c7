#pragma once
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace doziv {

// The zoom state of one image canvas, and the geometry that places the image in the canvas: fitted
// inside a 14-point margin, magnified 1× to 8×, never leaving more than the margin between a
// magnified image's edge and the canvas edge.
struct ImageCanvasZoom {
    static constexpr double margin = 14;
    static constexpr double minScale = 1;
    static constexpr double maxScale = 8;
    static constexpr double buttonStep = 1.5;
    static constexpr double lineScrollStep = 12;  // points per line of a wheel without precise deltas

    double scale = 1;             // relative to the fitted image
    QPointF center = {0.5, 0.5};  // unit image point the canvas tries to keep at its centre

    static ImageCanvasZoom fitted() { return {}; }
    static QSizeF fittedSize(QSizeF imageSize, QSizeF canvas);
    QRectF imageFrame(QSizeF imageSize, QSizeF canvas) const;
    ImageCanvasZoom panned(QSizeF translation, QSizeF imageSize, QSizeF canvas) const;
    // Zoom to newScale keeping the image point under `anchor` (canvas coordinates) in place.
    ImageCanvasZoom anchoredZoom(double newScale, QPointF anchor, QSizeF imageSize, QSizeF canvas) const;
    ImageCanvasZoom pinched(double magnification, QPointF anchor, QSizeF imageSize, QSizeF canvas) const;
    ImageCanvasZoom smartZoomed(QPointF anchor, QSizeF imageSize, QSizeF canvas) const;
    ImageCanvasZoom zoomedIn() const;
    ImageCanvasZoom zoomedOut() const;
    // Scroll deltas as the image moves with them; a fitted canvas lets the scroll pass (false).
    bool scrolled(QSizeF deltas, bool preciseDeltas, QSizeF imageSize, QSizeF canvas,
                  ImageCanvasZoom& result) const;

    bool canZoomIn() const { return scale < maxScale; }
    bool canZoomOut() const { return scale > minScale; }

    // On-screen points per image unit, 0 for an empty image; and its label ("40%", empty for 0).
    static double displayScale(QRectF frame, QSizeF imageSize);
    static QString displayScaleLabel(double displayScale);

    bool operator==(const ImageCanvasZoom&) const = default;
};

}  // namespace doziv
