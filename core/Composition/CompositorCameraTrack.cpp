#include "Composition/CompositorCameraTrack.h"

#include <algorithm>

namespace doziv {

std::optional<Rect> CompositorCameraEvent::rect() const {
    if (!isPlacement()) return std::nullopt;
    return Rect(*x, *y, *w, *h);
}

bool CompositorCameraTimeline::isSortedByTime() const {
    return std::is_sorted(events.begin(), events.end(),
                          [](const auto& a, const auto& b) { return a.t < b.t; });
}

CompositorCameraTimeline CompositorCameraTimeline::sortedByTime() const {
    CompositorCameraTimeline copy = *this;
    if (!isSortedByTime())
        std::stable_sort(copy.events.begin(), copy.events.end(),
                         [](const auto& a, const auto& b) { return a.t < b.t; });
    return copy;
}

}  // namespace doziv
