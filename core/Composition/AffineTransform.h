#pragma once
#include "Utilities/Geometry.h"

namespace doziv {

// A 2-D affine transform with CoreGraphics conventions: a point maps to
// (a·x + c·y + tx, b·x + d·y + ty). `translatedBy` and `scaledBy` apply the new step before this
// transform, as CGAffineTransformTranslate and CGAffineTransformScale do.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    AffineTransform translatedBy(double dx, double dy) const;
    AffineTransform scaledBy(double sx, double sy) const;
    // This transform followed by `other`.
    AffineTransform concatenating(const AffineTransform& other) const;
    Point apply(const Point& point) const;
    // The bounding rectangle of the four transformed corners.
    Rect apply(const Rect& rect) const;
    // Every component within 0.0001 of the identity's.
    bool isApproximatelyIdentity() const;
    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace doziv
