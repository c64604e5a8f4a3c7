#include "Composition/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace doziv {

AffineTransform AffineTransform::translatedBy(double dx, double dy) const {
    AffineTransform result = *this;
    result.tx = a * dx + c * dy + tx;
    result.ty = b * dx + d * dy + ty;
    return result;
}

AffineTransform AffineTransform::scaledBy(double sx, double sy) const {
    return {a * sx, b * sx, c * sy, d * sy, tx, ty};
}

AffineTransform AffineTransform::concatenating(const AffineTransform& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
            c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

Point AffineTransform::apply(const Point& p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Rect AffineTransform::apply(const Rect& rect) const {
    if (rect.isNull()) return rect;
    const Rect r = rect.standardized();
    const Point corners[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                              apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool AffineTransform::isApproximatelyIdentity() const {
    constexpr double tolerance = 0.0001;
    return std::abs(a - 1) <= tolerance && std::abs(d - 1) <= tolerance && std::abs(b) <= tolerance &&
           std::abs(c) <= tolerance && std::abs(tx) <= tolerance && std::abs(ty) <= tolerance;
}

}  // namespace doziv
