#pragma once
#include "Composition/ZoomChannelRemap.h"
#include "Composition/ZoomSpeedRegion.h"
#include "ZoomTimeline/ZoomTimelineInfo.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace doziv {

// Speed regions on top of cuts: regions edited in source seconds are moved into spliced time, cleaned,
// and every channel already carried across the cuts is carried through them into delivered time.
// Pure functions; every channel member returns its input unchanged for an empty region list.
class ZoomSpeedRemap {
public:
    using Range = std::pair<double, double>;

    static constexpr std::array<double, 2> allowedRates{2.0, 4.0};
    static constexpr double minimumRegionDuration = 0.2;
    static constexpr double minimumSegmentDuration = 0.25;
    static constexpr double overlapTolerance = 0.0001;

    static bool isAllowedRate(double rate) { return rate == allowedRates[0] || rate == allowedRates[1]; }

    static std::vector<ZoomSpeedRegion> regionsMappedThroughCuts(const std::vector<ZoomSpeedRegion>& regions,
                                                                 const std::vector<Range>& cuts);
    // Only allowed rates and finite values; clipped to the duration; a region overlapping the one
    // before it is clipped to the span after it, and dropped only when that span is too short.
    static std::vector<ZoomSpeedRegion> normalized(const std::vector<ZoomSpeedRegion>& regions,
                                                   double duration);
    // Spliced time to delivered time; every region is visited (ZoomSpeedIndex for long lists).
    static double map(double time, const std::vector<ZoomSpeedRegion>& regions);
    static double outputDuration(double duration, const std::vector<ZoomSpeedRegion>& regions);
    static double savedDuration(const std::vector<ZoomSpeedRegion>& regions);

    static std::optional<Range> remappedRange(const std::optional<Range>& range,
                                              const std::vector<ZoomSpeedRegion>& regions);
    static std::vector<ZoomSegment> remappedSegments(const std::vector<ZoomSegment>& segments,
                                                     const std::vector<ZoomSpeedRegion>& regions);
    static std::optional<ZoomAudioEdit> remappedAudioEdit(const std::optional<ZoomAudioEdit>& edit,
                                                          const std::vector<ZoomSpeedRegion>& regions);
    static std::optional<Json> remappedSocialBadges(const std::optional<Json>& track,
                                                    const std::vector<ZoomSpeedRegion>& regions);
    static std::vector<ZoomRedactionRegion> remappedRedactions(const std::vector<ZoomRedactionRegion>& items,
                                                               const std::vector<ZoomSpeedRegion>& regions);
    static std::vector<ZoomHighlightRegion> remappedHighlights(const std::vector<ZoomHighlightRegion>& items,
                                                               const std::vector<ZoomSpeedRegion>& regions);
    // Unlike its cut twin it drops no marker for being detached or for where it lies.
    static std::optional<Json> remappedSteps(const std::optional<Json>& track,
                                             const std::vector<ZoomSpeedRegion>& regions);
    static std::optional<ZoomCanvasFraming> remappedCanvasFraming(
        const std::optional<ZoomCanvasFraming>& framing, const std::vector<ZoomSpeedRegion>& regions);
    static ZoomCameraTimeline remappedCameraTimeline(const ZoomCameraTimeline& timeline,
                                                     const std::vector<ZoomSpeedRegion>& regions,
                                                     double geometryTimeOffset);
    static std::optional<ZoomCaptionTrack> remappedCaptions(const std::optional<ZoomCaptionTrack>& track,
                                                            const std::vector<ZoomSpeedRegion>& regions);
    static std::optional<ZoomTimelineInfo> remappedOverlayTimeline(
        std::optional<ZoomTimelineInfo> timeline, const std::vector<ZoomSpeedRegion>& regions);
};

}  // namespace doziv
