#include "Composition/ZoomLayerTransformInstruction.h"

#include <algorithm>

namespace doziv {

ZoomLayerTransformInstruction::ZoomLayerTransformInstruction(double start, double end, int32_t trackID,
                                                             std::vector<Step> steps)
    : start_(start), end_(end), trackID_(trackID), steps_(std::move(steps)) {
    // Lookups bisect by time; a later step at the same time wins, as setting it again would.
    std::stable_sort(steps_.begin(), steps_.end(),
                     [](const Step& a, const Step& b) { return MediaTime::compare(a.time, b.time) < 0; });
}

AffineTransform ZoomLayerTransformInstruction::transformAt(double seconds) const {
    if (steps_.empty()) return AffineTransform::identity();
    const auto after = std::upper_bound(steps_.begin(), steps_.end(), seconds,
                                        [](double t, const Step& step) { return t < step.time.seconds(); });
    if (after == steps_.begin()) return steps_.front().transform;
    return std::prev(after)->transform;
}

}  // namespace doziv
