#include "Utilities/Geometry.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace doziv {

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
}  // namespace

Rect Rect::null() {
    return Rect(kInfinity, kInfinity, 0, 0);
}

// The same values CGRectInfinite holds: the widest rect whose max edges are still finite.
Rect Rect::infinite() {
    return Rect(-kMax / 2, -kMax / 2, kMax, kMax);
}

bool Rect::isNull() const {
    return origin.x == kInfinity || origin.y == kInfinity;
}

bool Rect::isEmpty() const {
    return isNull() || size.width == 0 || size.height == 0;
}

bool Rect::isInfinite() const {
    return *this == infinite();
}

Rect Rect::standardized() const {
    if (isNull()) return null();
    Rect r = *this;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

double Rect::minX() const {
    return standardized().origin.x;
}
double Rect::minY() const {
    return standardized().origin.y;
}
double Rect::maxX() const {
    const Rect r = standardized();
    return r.origin.x + r.size.width;
}
double Rect::maxY() const {
    const Rect r = standardized();
    return r.origin.y + r.size.height;
}
double Rect::midX() const {
    const Rect r = standardized();
    return r.origin.x + r.size.width / 2;
}
double Rect::midY() const {
    const Rect r = standardized();
    return r.origin.y + r.size.height / 2;
}
double Rect::width() const {
    return std::fabs(size.width);
}
double Rect::height() const {
    return std::fabs(size.height);
}

Rect Rect::intersection(const Rect& other) const {
    if (isNull() || other.isNull()) return null();
    const Rect a = standardized(), b = other.standardized();
    const double x1 = std::max(a.origin.x, b.origin.x);
    const double y1 = std::max(a.origin.y, b.origin.y);
    const double x2 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const double y2 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    // Rects that only share an edge meet in a zero-width (or zero-height) rect, not the null rect.
    if (x2 < x1 || y2 < y1) return null();
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

Rect Rect::unionWith(const Rect& other) const {
    if (isNull()) return other.standardized();
    if (other.isNull()) return standardized();
    const Rect a = standardized(), b = other.standardized();
    const double x1 = std::min(a.origin.x, b.origin.x);
    const double y1 = std::min(a.origin.y, b.origin.y);
    const double x2 = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const double y2 = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

// Overlap with positive area: rects sharing only an edge, and empty rects, do not intersect.
bool Rect::intersects(const Rect& other) const {
    return !intersection(other).isEmpty();
}

bool Rect::contains(const Point& point) const {
    if (isNull()) return false;
    const Rect r = standardized();
    return point.x >= r.origin.x && point.x < r.origin.x + r.size.width && point.y >= r.origin.y &&
           point.y < r.origin.y + r.size.height;
}

bool Rect::contains(const Rect& other) const {
    if (other.isNull()) return !isNull() || other.isNull();
    if (isNull()) return false;
    return unionWith(other) == standardized();
}

Rect Rect::insetBy(double dx, double dy) const {
    if (isNull()) return null();
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) return null();
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

Rect Rect::integral() const {
    if (isNull()) return null();
    const Rect r = standardized();
    const double x1 = std::floor(r.origin.x), y1 = std::floor(r.origin.y);
    // An axis of zero size stays zero: rounding outward must not turn an empty rect into a pixel.
    const double x2 = r.size.width == 0 ? x1 : std::ceil(r.origin.x + r.size.width);
    const double y2 = r.size.height == 0 ? y1 : std::ceil(r.origin.y + r.size.height);
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

std::string Rect::debugDescription() const {
    if (isNull()) return "(null)";
    return fmt::format("(({}, {}), ({}, {}))", origin.x, origin.y, size.width, size.height);
}

}  // namespace doziv
