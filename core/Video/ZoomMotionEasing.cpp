#include "Video/ZoomMotionEasing.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

double quadraticInOut(double t) {
    if (t <= 0) return 0;
    if (t > 1) return 1;
    if (t < 0.5) return 2 * t * t;
    const double r = 2 - 2 * t;
    return 1 - r * r / 2;
}

double unitProgress(double t) {
    if (!(t > 0)) return 0;  // NaN too
    return std::min(t, 1.0);
}

}  // namespace

double ZoomMotionEasing::zoomIn(double t, ZoomMotionStyle style) {
    if (style != ZoomMotionStyle::cinematic) return quadraticInOut(t);
    // Spring of natural frequency 7 rad/s and damping ratio 0.85 over 1.7039244494583214 s.
    const double a = 1.7039244494583214 * unitProgress(t);
    const double w = 3.6874788134984593 * a;
    return (1 - std::exp(-5.95 * a) * (std::cos(w) + 1.613568592779248 * std::sin(w))) / 0.9999604660386434;
}

double ZoomMotionEasing::zoomOut(double t, ZoomMotionStyle style) {
    if (style != ZoomMotionStyle::cinematic) return quadraticInOut(t);
    const double u = unitProgress(t);
    return (1 - std::exp(-6 * u) * (1 + 6 * u)) / 0.9826487347633355 + 0.09081075994208714 * u * u * (1 - u);
}

}  // namespace doziv
