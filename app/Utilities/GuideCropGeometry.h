#pragma once
#include "ZoomTimeline/GuideNormalizedRect.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace doziv {

// Crop editing in unit image coordinates over an image drawn at frame F in canvas coordinates: the
// crop is drawn by dragging on the image, moved by its body, resized by four edges and four corners,
// and never leaves the image nor shrinks below minSpan.
class GuideCropGeometry {
public:
    enum class Edge { top, bottom, left, right };
    enum class Corner { topLeft, topRight, bottomLeft, bottomRight };
    static constexpr double minSpan = 0.02;
    static constexpr double drawThreshold = 3;  // points a drag travels before it draws

    GuideCropGeometry() = delete;

    // The rectangle two unit points span, each clamped into the image; none when a side is below minSide.
    static std::optional<GuideNormalizedRect> drawn(QPointF from, QPointF to, double minSide);

    static QRectF canvasRect(const GuideNormalizedRect& crop, QRectF frame);
    // Not clamped; (0, 0) for an empty frame.
    static QPointF unitPoint(QPointF canvasPoint, QRectF frame);

    // One change of a draw drag: the candidate, or the crop as it was before the drag when too small.
    static GuideNormalizedRect draw(const GuideNormalizedRect& beforeDrag, QPointF start, QPointF current,
                                    QRectF frame);
    // One change of a drag on the crop body. A full-frame crop is redrawn instead of moved.
    static GuideNormalizedRect move(const GuideNormalizedRect& atDragStart, QPointF start, QPointF current,
                                    QRectF frame);
    static GuideNormalizedRect resize(const GuideNormalizedRect& crop, Edge edge, QPointF location,
                                      QRectF frame);
    static GuideNormalizedRect resize(const GuideNormalizedRect& crop, Corner corner, QPointF location,
                                      QRectF frame);
};

}  // namespace doziv
