#pragma once
#include "Composition/ZoomChannelRemap.h"
#include "ZoomTimeline/ZoomTimelineInfo.h"

#include <optional>
#include <utility>
#include <vector>

namespace doziv {

// The arithmetic of cut ranges: closed ranges of source seconds that the delivered video leaves out.
// Pure functions. Every member but `normalized` expects a normalised list (sorted, disjoint, inside the
// recording) and does not normalise it again; every channel member returns its input unchanged for an
// empty list.
class ZoomCutRemap {
public:
    using Range = std::pair<double, double>;

    static constexpr double minimumCutDuration = 0.2;
    static constexpr double minimumKeptDuration = 1.0;
    static constexpr double minimumSegmentDuration = 0.25;
    // Ticks per second of the composition's splice grid.
    static constexpr int spliceTimescale = 600;

    static std::vector<Range> normalized(const std::vector<Range>& cuts, double duration);
    // Cut bounds widened outward to whole ticks, counted in integers so a bound already on the grid
    // never moves by a rounding step of its product with the time scale.
    static std::vector<Range> quantizedToSpliceGrid(const std::vector<Range>& cuts, double duration,
                                                    double timescale);
    static double removedDuration(const std::vector<Range>& cuts);

    // Source time to spliced time, and back. Every cut is visited; ZoomCutIndex answers the same in
    // logarithmic time for long lists.
    static double map(double time, const std::vector<Range>& cuts);
    static double unmap(double splicedTime, const std::vector<Range>& cuts);

    static std::optional<Range> remappedRange(const std::optional<Range>& range,
                                              const std::vector<Range>& cuts);
    static std::vector<ZoomPathKeyframe> dedupingCollapsedKnots(std::vector<ZoomPathKeyframe> keyframes) {
        return ZoomChannelRemap::dedupingCollapsedKnots(std::move(keyframes));
    }
    static std::vector<ZoomSegment> remappedSegments(const std::vector<ZoomSegment>& segments,
                                                     const std::vector<Range>& cuts);
    static std::optional<ZoomAudioEdit> remappedAudioEdit(const std::optional<ZoomAudioEdit>& edit,
                                                          const std::vector<Range>& cuts);
    static std::optional<Json> remappedSocialBadges(const std::optional<Json>& track,
                                                    const std::vector<Range>& cuts);
    static std::vector<ZoomRedactionRegion> remappedRedactions(
        const std::vector<ZoomRedactionRegion>& regions, const std::vector<Range>& cuts);
    static std::vector<ZoomHighlightRegion> remappedHighlights(
        const std::vector<ZoomHighlightRegion>& regions, const std::vector<Range>& cuts);
    static std::optional<Json> remappedSteps(const std::optional<Json>& track,
                                             const std::vector<Range>& cuts);
    static std::optional<ZoomCanvasFraming> remappedCanvasFraming(
        const std::optional<ZoomCanvasFraming>& framing, const std::vector<Range>& cuts);
    static ZoomCameraTimeline remappedCameraTimeline(const ZoomCameraTimeline& timeline,
                                                     const std::vector<Range>& cuts,
                                                     double geometryTimeOffset);
    static std::optional<ZoomCaptionTrack> remappedCaptions(const std::optional<ZoomCaptionTrack>& track,
                                                            const std::vector<Range>& cuts);
    // Takes the timeline by value: a caller done with it moves it in and nothing is copied.
    static std::optional<ZoomTimelineInfo> remappedOverlayTimeline(std::optional<ZoomTimelineInfo> timeline,
                                                                   const std::vector<Range>& cuts);
};

}  // namespace doziv
