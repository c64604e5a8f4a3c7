#include "Utilities/GuideCropGeometry.h"

#include <algorithm>
#include <cmath>

namespace doziv {
namespace {

double unit(double v) {
    return std::clamp(v, 0.0, 1.0);
}

struct Sides {
    double left, right, top, bottom;
};

Sides sidesOf(const GuideNormalizedRect& r) {
    return {r.x, r.x + r.w, r.y, r.y + r.h};
}

GuideNormalizedRect fromSides(const Sides& s) {
    return GuideNormalizedRect{s.left, s.top, s.right - s.left, s.bottom - s.top}.clamped(
        GuideCropGeometry::minSpan);
}

void moveEdge(Sides& s, GuideCropGeometry::Edge edge, QPointF p) {
    constexpr double span = GuideCropGeometry::minSpan;
    switch (edge) {
        case GuideCropGeometry::Edge::top:
            s.top = std::min(p.y(), s.bottom - span);
            break;
        case GuideCropGeometry::Edge::bottom:
            s.bottom = std::max(p.y(), s.top + span);
            break;
        case GuideCropGeometry::Edge::left:
            s.left = std::min(p.x(), s.right - span);
            break;
        case GuideCropGeometry::Edge::right:
            s.right = std::max(p.x(), s.left + span);
            break;
    }
}

}  // namespace

std::optional<GuideNormalizedRect> GuideCropGeometry::drawn(QPointF from, QPointF to, double minSide) {
    const double x0 = unit(from.x()), y0 = unit(from.y()), x1 = unit(to.x()), y1 = unit(to.y());
    const GuideNormalizedRect r{std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
    if (r.w < minSide || r.h < minSide) return std::nullopt;
    return r;
}

QRectF GuideCropGeometry::canvasRect(const GuideNormalizedRect& c, QRectF f) {
    return {f.left() + c.x * f.width(), f.top() + c.y * f.height(), c.w * f.width(), c.h * f.height()};
}

QPointF GuideCropGeometry::unitPoint(QPointF p, QRectF f) {
    if (f.width() <= 0 || f.height() <= 0) return {0, 0};
    return {(p.x() - f.left()) / f.width(), (p.y() - f.top()) / f.height()};
}

GuideNormalizedRect GuideCropGeometry::draw(const GuideNormalizedRect& beforeDrag, QPointF start,
                                            QPointF current, QRectF frame) {
    return drawn(unitPoint(start, frame), unitPoint(current, frame), minSpan).value_or(beforeDrag);
}

GuideNormalizedRect GuideCropGeometry::move(const GuideNormalizedRect& s, QPointF start, QPointF current,
                                            QRectF frame) {
    const QPointF t = current - start;
    if (s.isFullFrame()) {
        if (std::hypot(t.x(), t.y()) < drawThreshold) return s;
        return draw(s, start, current, frame);
    }
    const double x = std::min(std::max(s.x + t.x() / std::max(frame.width(), 1.0), 0.0), 1 - s.w);
    const double y = std::min(std::max(s.y + t.y() / std::max(frame.height(), 1.0), 0.0), 1 - s.h);
    return GuideNormalizedRect{x, y, s.w, s.h}.clamped(minSpan);
}

GuideNormalizedRect GuideCropGeometry::resize(const GuideNormalizedRect& crop, Edge edge, QPointF location,
                                              QRectF frame) {
    const QPointF u = unitPoint(location, frame);
    const QPointF p{unit(u.x()), unit(u.y())};
    Sides s = sidesOf(crop);
    moveEdge(s, edge, p);
    return fromSides(s);
}

GuideNormalizedRect GuideCropGeometry::resize(const GuideNormalizedRect& crop, Corner corner,
                                              QPointF location, QRectF frame) {
    const QPointF u = unitPoint(location, frame);
    const QPointF p{unit(u.x()), unit(u.y())};
    Sides s = sidesOf(crop);
    const bool left = corner == Corner::topLeft || corner == Corner::bottomLeft;
    const bool top = corner == Corner::topLeft || corner == Corner::topRight;
    moveEdge(s, left ? Edge::left : Edge::right, p);
    moveEdge(s, top ? Edge::top : Edge::bottom, p);
    return fromSides(s);
}

}  // namespace doziv
