#include "Models/GuideNormalizedRect.h"

#include <algorithm>

namespace doziv {
namespace {

void clampAxis(double& origin, double& span, double minSpan) {
    origin = std::max(origin, 0.0);
    span = std::min(std::max(span, minSpan), 1.0);
    origin = std::min(origin, 1.0 - span);
}

}  // namespace

GuideNormalizedRect GuideNormalizedRect::clamped(double minSpan) const {
    GuideNormalizedRect r = *this;
    clampAxis(r.x, r.w, minSpan);
    clampAxis(r.y, r.h, minSpan);
    return r;
}

}  // namespace doziv
