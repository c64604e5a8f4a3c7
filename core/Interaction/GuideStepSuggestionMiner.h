#pragma once
#include "Interaction/GuideStepSuggestion.h"
#include "Interaction/ZoomStepTrack.h"
#include "ZoomTimeline/ZoomTimelineEvent.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace doziv {

// Proposes where the steps of a guide should be from the recorded interaction events: scored
// candidates from clicks, drags, application switches and typing, merged when they are one action,
// weighed by what happened around them, and filtered against the user's own step markers. Pure: it
// reads nothing and keeps nothing between calls. Events with a non-finite time are passed over.
class GuideStepSuggestionMiner {
public:
    GuideStepSuggestionMiner() = delete;

    using Kind = GuideStepSuggestion::Kind;
    using KindWeights = std::map<Kind, double>;

    static constexpr double clusterWindowSeconds = 1.2;
    static constexpr double clusterRadiusPixels = 90.0;
    static constexpr double elementIdentityClusterWindowSeconds = 2.5;
    static constexpr double existingMarkerSuppressionSeconds = 1.5;
    static constexpr int64_t defaultCap = 100;
    static constexpr int64_t typingBurstMinKeystrokes = 3;
    static constexpr double typingBurstMaxGapSeconds = 2.0;
    static constexpr double typingAnchorWindowSeconds = 5.0;
    static constexpr double scrollRunMaxGapSeconds = 1.5;
    static constexpr double scrollDemotionFactor = 0.7;
    static constexpr double postScrollBoostWindowSeconds = 2.0;
    static constexpr double postScrollBoost = 0.2;
    static constexpr double navigationBoundaryBoost = 0.3;
    static constexpr double markerNeighborhoodSeconds = 10.0;
    static constexpr double markerNeighborBoost = 0.15;
    static constexpr double kindWeightFloor = 0.75;
    static constexpr double kindWeightCeiling = 1.25;
    static constexpr double dragSeedMatchToleranceSeconds = 0.25;

    // At most `cap` suggestions in time order; empty for a cap below 1 or once `isCancelled` answers
    // true (asked every 512 items in the long loops). Events may come in any order.
    static std::vector<GuideStepSuggestion> mine(const std::vector<ZoomTimelineEvent>& events,
                                                 const std::vector<ZoomStepMarker>& existingMarkers,
                                                 int64_t cap = defaultCap,
                                                 const KindWeights& kindWeights = {},
                                                 bool respectGuideCaptureExclusions = false,
                                                 const std::function<bool()>& isCancelled = {});

    // Whether an existing marker within reach already stands for a suggestion at `time`.
    static bool isCovered(double time, const std::optional<ZoomStepCaptureContext>& context,
                          const std::vector<ZoomStepMarker>& markers);

    // The application, window or page differs between two known contexts.
    static bool knownContextChange(const ZoomStepCaptureContext* a, const ZoomStepCaptureContext* b);
    // Both contexts name the same element of the same application.
    static bool sameElementIdentity(const ZoomStepCaptureContext* a, const ZoomStepCaptureContext* b);
    // Times, ascending, where the user moved to another application or window.
    static std::vector<double> contextBoundaryTimes(const std::vector<ZoomTimelineEvent>& events);
    // Some boundary lies after `after` and at or before `through`; `boundaries` ascending.
    static bool hasBoundary(const std::vector<double>& boundaries, double after, double through);
    // Runs of scroll events no more than 1.5 s apart, as (first, last) times in order.
    static std::vector<std::pair<double, double>> scrollRuns(const std::vector<ZoomTimelineEvent>& events);
};

}  // namespace doziv
