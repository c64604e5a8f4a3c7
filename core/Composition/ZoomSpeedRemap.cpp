#include "Composition/ZoomSpeedRemap.h"

#include "Composition/ZoomCutIndex.h"
#include "Composition/ZoomOverlayTimelineRemap.h"
#include "Composition/ZoomSpeedIndex.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

ZoomChannelRemap::TimeFunction speedFunction(const ZoomSpeedIndex& index) {
    return [&index](double t) { return index.map(t); };
}

}  // namespace

std::vector<ZoomSpeedRegion> ZoomSpeedRemap::regionsMappedThroughCuts(
    const std::vector<ZoomSpeedRegion>& regions, const std::vector<Range>& cuts) {
    if (cuts.empty()) return regions;
    const ZoomCutIndex index(cuts);
    std::vector<ZoomSpeedRegion> result;
    for (const auto& region : regions) {
        ZoomSpeedRegion mapped{index.map(region.start), index.map(region.end), region.rate};
        if (mapped.end - mapped.start >= minimumRegionDuration) result.push_back(mapped);
    }
    return result;
}

std::vector<ZoomSpeedRegion> ZoomSpeedRemap::normalized(const std::vector<ZoomSpeedRegion>& regions,
                                                        double duration) {
    if (!(duration > 0) || regions.empty()) return {};
    std::vector<ZoomSpeedRegion> clipped;
    for (const auto& region : regions) {
        if (!isAllowedRate(region.rate) || !std::isfinite(region.start) || !std::isfinite(region.end)) {
            continue;
        }
        ZoomSpeedRegion copy{std::max(region.start, 0.0), std::min(region.end, duration), region.rate};
        if (copy.end - copy.start >= minimumRegionDuration) clipped.push_back(copy);
    }
    std::stable_sort(clipped.begin(), clipped.end(),
                     [](const ZoomSpeedRegion& a, const ZoomSpeedRegion& b) { return a.start < b.start; });
    const double trimmedMinimum = minimumRegionDuration - overlapTolerance;
    std::vector<ZoomSpeedRegion> kept;
    for (const auto& region : clipped) {
        if (kept.empty() || region.start >= kept.back().end) {
            kept.push_back(region);
            continue;
        }
        // An overlapping region keeps the span after the one before it rather than vanishing whole.
        const double lastEnd = kept.back().end;
        const double minimum =
            region.start >= lastEnd - overlapTolerance ? trimmedMinimum : minimumRegionDuration;
        if (region.end - lastEnd >= minimum) kept.push_back({lastEnd, region.end, region.rate});
    }
    return kept;
}

double ZoomSpeedRemap::map(double time, const std::vector<ZoomSpeedRegion>& regions) {
    double saved = 0;
    for (const auto& region : regions) {
        if (time >= region.end) {
            saved += region.saving();
        } else if (region.start < time) {
            saved += (time - region.start) * (1.0 - 1.0 / region.rate);
        }
    }
    return time - saved;
}

double ZoomSpeedRemap::outputDuration(double duration, const std::vector<ZoomSpeedRegion>& regions) {
    return std::max(0.0, duration - savedDuration(regions));
}

double ZoomSpeedRemap::savedDuration(const std::vector<ZoomSpeedRegion>& regions) {
    double saved = 0;
    for (const auto& region : regions) saved += region.saving();
    return saved;
}

std::optional<ZoomSpeedRemap::Range> ZoomSpeedRemap::remappedRange(
    const std::optional<Range>& range, const std::vector<ZoomSpeedRegion>& regions) {
    if (!range || regions.empty()) return range;
    const ZoomSpeedIndex index(regions);
    return ZoomChannelRemap::range(range, speedFunction(index));
}

std::vector<ZoomSegment> ZoomSpeedRemap::remappedSegments(const std::vector<ZoomSegment>& segments,
                                                          const std::vector<ZoomSpeedRegion>& regions) {
    if (regions.empty()) return segments;
    const ZoomSpeedIndex index(regions);
    return ZoomChannelRemap::segments(segments, speedFunction(index));
}

std::optional<ZoomAudioEdit> ZoomSpeedRemap::remappedAudioEdit(const std::optional<ZoomAudioEdit>& edit,
                                                               const std::vector<ZoomSpeedRegion>& regions) {
    if (regions.empty()) return edit;
    const ZoomSpeedIndex index(regions);
    return ZoomChannelRemap::audioEdit(edit, speedFunction(index));
}

std::optional<Json> ZoomSpeedRemap::remappedSocialBadges(const std::optional<Json>& track,
                                                         const std::vector<ZoomSpeedRegion>& regions) {
    if (regions.empty()) return track;
    const ZoomSpeedIndex index(regions);
    return ZoomChannelRemap::socialBadges(track, speedFunction(index));
}

std::vector<ZoomRedactionRegion> ZoomSpeedRemap::remappedRedactions(
    const std::vector<ZoomRedactionRegion>& items, const std::vector<ZoomSpeedRegion>& regions) {
    if (regions.empty()) return items;
    const ZoomSpeedIndex index(regions);
    return ZoomChannelRemap::redactions(items, speedFunction(index));
}

std::vector<ZoomHighlightRegion> ZoomSpeedRemap::remappedHighlights(
    const std::vector<ZoomHighlightRegion>& items, const std::vector<ZoomSpeedRegion>& regions) {
    if (regions.empty()) return items;
    const ZoomSpeedIndex index(regions);
    return ZoomChannelRemap::highlights(items, speedFunction(index));
}

std::optional<Json> ZoomSpeedRemap::remappedSteps(const std::optional<Json>& track,
                                                  const std::vector<ZoomSpeedRegion>& regions) {
    if (regions.empty()) return track;
    const ZoomSpeedIndex index(regions);
    return ZoomChannelRemap::steps(track, speedFunction(index), {});
}

std::optional<ZoomCanvasFraming> ZoomSpeedRemap::remappedCanvasFraming(
    const std::optional<ZoomCanvasFraming>& framing, const std::vector<ZoomSpeedRegion>& regions) {
    if (regions.empty()) return framing;
    const ZoomSpeedIndex index(regions);
    return ZoomChannelRemap::canvasFraming(framing, speedFunction(index));
}

ZoomCameraTimeline ZoomSpeedRemap::remappedCameraTimeline(const ZoomCameraTimeline& timeline,
                                                          const std::vector<ZoomSpeedRegion>& regions,
                                                          double geometryTimeOffset) {
    if (regions.empty()) return timeline;
    const ZoomSpeedIndex index(regions);
    return ZoomChannelRemap::cameraTimeline(timeline, speedFunction(index), geometryTimeOffset);
}

std::optional<ZoomCaptionTrack> ZoomSpeedRemap::remappedCaptions(
    const std::optional<ZoomCaptionTrack>& track, const std::vector<ZoomSpeedRegion>& regions) {
    if (regions.empty()) return track;
    const ZoomSpeedIndex index(regions);
    return ZoomChannelRemap::captions(track, speedFunction(index));
}

std::optional<ZoomTimelineInfo> ZoomSpeedRemap::remappedOverlayTimeline(
    std::optional<ZoomTimelineInfo> timeline, const std::vector<ZoomSpeedRegion>& regions) {
    if (!timeline || regions.empty()) return timeline;
    return ZoomOverlayTimelineRemap::throughSpeedRegions(std::move(*timeline), regions);
}

}  // namespace doziv
