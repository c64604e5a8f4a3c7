#pragma once
#include "Utilities/ImageCanvasZoom.h"

#include <QImage>
#include <QWidget>

namespace doziv {

// Shows one image fitted into the widget with a 14-point margin; the user zooms 1× to 8× by pinching
// or by smart zoom and pans by scrolling while zoomed. Overlays are child widgets that read
// imageFrame() and follow frameChanged.
class ZoomableImageCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ZoomableImageCanvas(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    QSizeF imageSize() const { return image_.size(); }

    ImageCanvasZoom zoom() const { return zoom_; }
    void setZoom(const ImageCanvasZoom& zoom);
    QRectF imageFrame() const;
    double displayScale() const;

    // What the user's gestures do, as plain calls (canvas coordinates).
    bool scroll(QSizeF deltas, bool preciseDeltas);
    void magnify(double magnification, QPointF location);
    void smartMagnify(QPointF location);

signals:
    void zoomChanged(const doziv::ImageCanvasZoom& zoom);
    void frameChanged(const QRectF& frame);
    void displayScaleChanged(double displayScale);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void publish();

    QImage image_;
    ImageCanvasZoom zoom_;
    double lastDisplayScale_ = -1;
};

}  // namespace doziv
