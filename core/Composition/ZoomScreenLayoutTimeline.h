#pragma once
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomCameraStyle.h"

#include <optional>
#include <utility>
#include <vector>

namespace doziv {

// One span of the screen layout: where the screen card sits (master space; none means full bleed).
struct ZoomScreenLayoutSpan {
    double start = 0;
    double end = 0;
    std::optional<Rect> screenRect;
    std::optional<ZoomCameraStyle> panelStyle;
    bool cameraExitsAtEnd = false;
    bool cameraEntersAtStart = false;
    friend bool operator==(const ZoomScreenLayoutSpan&, const ZoomScreenLayoutSpan&) = default;
};

// The screen layout over time. An empty span list means no layout.
class ZoomScreenLayoutTimeline {
public:
    static constexpr double transitionSeconds = 0.35;
    static constexpr double cinematicTransitionSeconds = 0.8;

    ZoomScreenLayoutTimeline(std::vector<ZoomScreenLayoutSpan> spans, bool cinematicTransitions,
                             std::vector<double> placementBoundaries);

    const std::vector<ZoomScreenLayoutSpan>& spans() const { return spans_; }
    bool cinematicTransitions() const { return cinematicTransitions_; }
    const std::vector<double>& placementBoundaries() const { return placementBoundaries_; }
    // Every span bound and placement boundary, ascending, each once.
    const std::vector<double>& boundaryTimes() const { return boundaryTimes_; }
    double transitionDuration() const;

    // The windows (merged, in order) in which the layout places the screen away from the full master,
    // each running on past its end by the transition (at most to the next boundary; not at all with
    // reduce motion). The bubble's occlusion handling leaves these alone.
    std::vector<std::pair<double, double>> managedPlacementWindows(const Rect& masterRect,
                                                                   bool reduceMotion) const;

    friend bool operator==(const ZoomScreenLayoutTimeline&, const ZoomScreenLayoutTimeline&) = default;

private:
    std::vector<ZoomScreenLayoutSpan> spans_;
    bool cinematicTransitions_ = false;
    std::vector<double> placementBoundaries_;
    std::vector<double> boundaryTimes_;
};

}  // namespace doziv
