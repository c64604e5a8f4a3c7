#include "Composition/ZoomScreenLayoutTimeline.h"

#include <algorithm>
#include <cmath>

namespace doziv {

ZoomScreenLayoutTimeline::ZoomScreenLayoutTimeline(std::vector<ZoomScreenLayoutSpan> spans,
                                                   bool cinematicTransitions,
                                                   std::vector<double> placementBoundaries)
    : spans_(std::move(spans)),
      cinematicTransitions_(cinematicTransitions),
      placementBoundaries_(std::move(placementBoundaries)) {
    for (const auto& span : spans_) {
        boundaryTimes_.push_back(span.start);
        boundaryTimes_.push_back(span.end);
    }
    boundaryTimes_.insert(boundaryTimes_.end(), placementBoundaries_.begin(), placementBoundaries_.end());
    std::erase_if(boundaryTimes_, [](double t) { return !std::isfinite(t); });
    std::sort(boundaryTimes_.begin(), boundaryTimes_.end());
    boundaryTimes_.erase(std::unique(boundaryTimes_.begin(), boundaryTimes_.end()), boundaryTimes_.end());
}

double ZoomScreenLayoutTimeline::transitionDuration() const {
    return cinematicTransitions_ ? cinematicTransitionSeconds : transitionSeconds;
}

std::vector<std::pair<double, double>> ZoomScreenLayoutTimeline::managedPlacementWindows(
    const Rect& masterRect, bool reduceMotion) const {
    std::vector<std::pair<double, double>> windows;
    for (const auto& span : spans_) {
        if (!span.screenRect || !std::isfinite(span.start) || !std::isfinite(span.end)) continue;
        if (*span.screenRect == masterRect) continue;
        double end = span.end;
        if (!reduceMotion) {
            double extended = span.end + transitionDuration();
            const auto next = std::upper_bound(boundaryTimes_.begin(), boundaryTimes_.end(), span.end);
            if (next != boundaryTimes_.end()) extended = std::min(extended, *next);
            end = extended;
        }
        windows.emplace_back(std::min(span.start, end), end);
    }
    std::sort(windows.begin(), windows.end());
    std::vector<std::pair<double, double>> merged;
    for (const auto& window : windows) {
        if (!merged.empty() && window.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, window.second);
        else
            merged.push_back(window);
    }
    return merged;
}

}  // namespace doziv
