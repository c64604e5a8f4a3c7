#pragma once
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomAudioEdit.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"
#include "ZoomTimeline/ZoomCanvasFraming.h"
#include "ZoomTimeline/ZoomCaptionTrack.h"
#include "ZoomTimeline/ZoomHighlightRegion.h"
#include "ZoomTimeline/ZoomRedactionRegion.h"
#include "ZoomTimeline/ZoomSegment.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace doziv {

// The channel arithmetic shared by the cut and the speed remaps: both move every time of a channel
// through one monotone time function and keep an item only while its mapped span passes the
// channel's threshold. Items keep their order, identity and every field that is not a time.
class ZoomChannelRemap {
public:
    using TimeFunction = std::function<double(double)>;
    using Range = std::pair<double, double>;

    // Step markers: which of the cut's extra filters run before mapping.
    struct StepFilter {
        bool dropDetached = false;
        bool dropNegativeOrNonFinite = false;
        std::vector<Range> dropInside;  // start <= appearTime < end
    };

    static constexpr double segmentMinimumSpan = 0.25;
    static constexpr double mutedRangeMinimumSpan = 0.1;
    static constexpr double itemMinimumSpan = 0.001;
    static constexpr double cameraSceneMinimumSpan = 0.05;

    static std::optional<Range> range(const std::optional<Range>& range, const TimeFunction& map);
    // Keyframes a cut collapsed onto one time: the latest of them stays (neighbours only).
    static std::vector<ZoomPathKeyframe> dedupingCollapsedKnots(std::vector<ZoomPathKeyframe> keyframes);
    static std::vector<ZoomSegment> segments(const std::vector<ZoomSegment>& segments,
                                             const TimeFunction& map);
    static std::optional<ZoomAudioEdit> audioEdit(const std::optional<ZoomAudioEdit>& edit,
                                                  const TimeFunction& map);
    // The badge track as the document stores it: "items" with "start", "end" and "isPersistent".
    static std::optional<Json> socialBadges(const std::optional<Json>& track, const TimeFunction& map);
    static std::vector<ZoomRedactionRegion> redactions(const std::vector<ZoomRedactionRegion>& regions,
                                                       const TimeFunction& map);
    static std::vector<ZoomHighlightRegion> highlights(const std::vector<ZoomHighlightRegion>& regions,
                                                       const TimeFunction& map);
    // The step track as the document stores it: "markers" with "appearTime" and "disappearTime".
    static std::optional<Json> steps(const std::optional<Json>& track, const TimeFunction& map,
                                     const StepFilter& filter);
    static std::optional<ZoomCanvasFraming> canvasFraming(const std::optional<ZoomCanvasFraming>& framing,
                                                          const TimeFunction& map);
    static ZoomCameraTimeline cameraTimeline(const ZoomCameraTimeline& timeline, const TimeFunction& map,
                                             double geometryTimeOffset);
    static std::optional<ZoomCaptionTrack> captions(const std::optional<ZoomCaptionTrack>& track,
                                                    const TimeFunction& map);
};

}  // namespace doziv
