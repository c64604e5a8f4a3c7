#include "AutoZoom/ZoomAdoptedMotionBounds.h"

#include "AutoZoom/ZoomCropEvaluator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace doziv {

namespace {

constexpr double epsilon = std::numeric_limits<double>::epsilon();
constexpr double cropSizesPerSecond = 2.4;
constexpr double speedTolerance = 1e-6;

}  // namespace

std::optional<Point> ZoomAdoptedMotionBounds::maximumInterpolatedSpeedInValidPath(
    const std::vector<ZoomPathKeyframe>& keyframes, double from, double to) {
    if (!std::isfinite(from) || !std::isfinite(to)) return std::nullopt;
    const size_t n = keyframes.size();
    if (n < 2) return Point{0, 0};
    const auto first = std::lower_bound(keyframes.begin(), keyframes.end(), from,
                                        [](const ZoomPathKeyframe& k, double time) { return k.t < time; });
    size_t k = static_cast<size_t>(first - keyframes.begin());
    if (k > 0) --k;
    Point fastest{0, 0};
    for (; k + 1 < n && keyframes[k].t <= to; ++k) {
        const ZoomPathKeyframe& p0 = keyframes[k];
        const ZoomPathKeyframe& p1 = keyframes[k + 1];
        if (p1.t < from) continue;
        const double d = std::max(p1.t - p0.t, epsilon);
        const double u0 = std::max(0.0, (from - p0.t) / d);
        const double u1 = std::min((to - p0.t) / d, 1.0);
        auto axis = [&](double ZoomPathKeyframe::*member) {
            const double secant = (p1.*member - p0.*member) / d;
            const double before = k >= 1 ? (p0.*member - keyframes[k - 1].*member) /
                                               std::max(p0.t - keyframes[k - 1].t, epsilon)
                                         : secant;
            const double after = k + 2 < n ? (keyframes[k + 2].*member - p1.*member) /
                                                 std::max(keyframes[k + 2].t - p1.t, epsilon)
                                           : secant;
            const double m0 = secant * before > 0 ? 2 * secant * before / (secant + before) : 0;
            const double m1 = secant * after > 0 ? 2 * secant * after / (secant + after) : 0;
            // d/du of the cubic: a u² + b u + c.
            const double a = 6 * p0.*member + 3 * d * m0 - 6 * p1.*member + 3 * d * m1;
            const double b = -6 * p0.*member - 4 * d * m0 + 6 * p1.*member - 2 * d * m1;
            const double c = d * m0;
            auto speed = [&](double u) { return std::fabs(a * u * u + b * u + c) / d; };
            double peak = std::max(speed(u0), speed(u1));
            if (a != 0) {
                const double extremum = -b / (2 * a);
                if (extremum > u0 && extremum < u1) peak = std::max(peak, speed(extremum));
            }
            return peak;
        };
        const double x = axis(&ZoomPathKeyframe::x);
        const double y = axis(&ZoomPathKeyframe::y);
        if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
        fastest = {std::max(fastest.x, x), std::max(fastest.y, y)};
    }
    return fastest;
}

bool ZoomAdoptedMotionBounds::adoptedMotionIsBounded(const ZoomSegment& before, const ZoomSegment& after,
                                                     double from, double to, const Rect& masterRect) {
    if (!before.centerKeyframes || !after.centerKeyframes) return false;
    if (!ZoomCropEvaluator::validInterpolationPath(*before.centerKeyframes) ||
        !ZoomCropEvaluator::validInterpolationPath(*after.centerKeyframes))
        return false;
    const double limitX = cropSizesPerSecond * masterRect.width() / after.scale + speedTolerance;
    const double limitY = cropSizesPerSecond * masterRect.height() / after.scale + speedTolerance;
    const auto& path = *after.centerKeyframes;
    const auto overall = maximumInterpolatedSpeedInValidPath(path, from, to);
    if (!overall) return false;
    if (overall->x <= limitX && overall->y <= limitY) return true;
    // Faster than the limit is acceptable only where the replaced motion was at least as fast.
    for (size_t k = 0; k + 1 < path.size(); ++k) {
        if (path[k].t > to || path[k + 1].t < from) continue;
        const double lower = std::max(from, path[k].t);
        const double upper = std::min(to, path[k + 1].t);
        const auto adopted = maximumInterpolatedSpeedInValidPath(path, lower, upper);
        const auto replaced = maximumInterpolatedSpeedInValidPath(*before.centerKeyframes, lower, upper);
        if (!adopted || !replaced) return false;
        if (adopted->x > limitX && replaced->x + speedTolerance < adopted->x) return false;
        if (adopted->y > limitY && replaced->y + speedTolerance < adopted->y) return false;
    }
    return true;
}

}  // namespace doziv
