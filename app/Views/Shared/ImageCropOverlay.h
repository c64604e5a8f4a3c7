#pragma once
#include "Utilities/GuideCropGeometry.h"
#include "ZoomTimeline/GuideNormalizedRect.h"

#include <QWidget>

#include <optional>
#include <variant>

namespace doziv {

class ZoomableImageCanvas;

// A crop over the canvas's image, in unit image coordinates: drawn by dragging on the image, moved by
// its body, resized by four edge and four corner handles; the image outside it is dimmed.
class ImageCropOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ImageCropOverlay(ZoomableImageCanvas* canvas);

    GuideNormalizedRect crop() const { return crop_; }
    void setCrop(const GuideNormalizedRect& crop);

    // What a press at `p` (canvas coordinates) would grab: handles above the body, the body above the
    // image; nothing outside the image.
    enum class Surface { none, draw, body };
    using Target = std::variant<Surface, GuideCropGeometry::Edge, GuideCropGeometry::Corner>;
    Target targetAt(QPointF p) const;

    static QRectF edgeHandleRect(GuideCropGeometry::Edge edge, QRectF crop);  // padded hit area
    static QRectF cornerHandleRect(GuideCropGeometry::Corner corner, QRectF crop);

signals:
    void cropChanged(const doziv::GuideNormalizedRect& crop);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QRectF frame() const;
    void updateCursor(QPointF p);

    ZoomableImageCanvas* canvas_;
    GuideNormalizedRect crop_{0, 0, 1, 1};
    Target dragTarget_ = Surface::none;
    QPointF dragStart_;
    std::optional<GuideNormalizedRect> dragStartCrop_;  // the crop when the current drag began
    bool dragging_ = false;
};

}  // namespace doziv
