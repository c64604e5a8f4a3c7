#include "Composition/ZoomCutRemap.h"

#include "Composition/ZoomCutIndex.h"
#include "Composition/ZoomOverlayTimelineRemap.h"
#include "Utilities/MediaTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace doziv {

namespace {

using Range = ZoomCutRemap::Range;

// Sorted by start (stable), then merged where a range starts at or before the end of the last kept.
std::vector<Range> sortedAndMerged(std::vector<Range> ranges) {
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const Range& a, const Range& b) { return a.first < b.first; });
    std::vector<Range> merged;
    merged.reserve(ranges.size());
    for (const auto& range : ranges) {
        if (!merged.empty() && range.first <= merged.back().second) {
            merged.back().second = std::max(merged.back().second, range.second);
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

// The whole ticks at or below (floor) and at or above (ceil) a time. The nearest tick is found by the
// media clock's rounding; a time that is the closest double to that tick is on the grid exactly, so a
// product like 21/600 × 600 = 21.000000000000004 never rounds up to the next tick.
struct GridTicks {
    double floor;
    double ceil;
};

GridTicks gridTicks(double seconds, double timescale) {
    const bool integralScale = timescale == std::floor(timescale) && timescale <= 1e9;
    if (!integralScale || !std::isfinite(seconds)) {
        return {std::floor(seconds * timescale), std::ceil(seconds * timescale)};
    }
    const MediaTime nearest = MediaTime::fromSeconds(seconds, static_cast<int32_t>(timescale));
    if (!nearest.isNumeric() || nearest.timescale != static_cast<int32_t>(timescale)) {
        return {std::floor(seconds * timescale), std::ceil(seconds * timescale)};
    }
    const auto tick = static_cast<double>(nearest.value);
    const double onGrid = tick / timescale;
    if (seconds == onGrid) return {tick, tick};
    if (seconds > onGrid) return {tick, tick + 1};
    return {tick - 1, tick};
}

ZoomChannelRemap::TimeFunction cutFunction(const ZoomCutIndex& index) {
    return [&index](double t) { return index.map(t); };
}

}  // namespace

std::vector<Range> ZoomCutRemap::normalized(const std::vector<Range>& cuts, double duration) {
    if (!(duration > 0) || cuts.empty()) return {};
    std::vector<Range> clipped;
    clipped.reserve(cuts.size());
    for (const auto& [lower, upper] : cuts) {
        const double start = std::max(lower, 0.0);
        const double end = std::min(upper, duration);
        if (start < end) clipped.emplace_back(start, end);
    }
    std::vector<Range> merged = sortedAndMerged(std::move(clipped));
    std::erase_if(merged, [](const Range& r) { return r.second - r.first < minimumCutDuration; });
    return merged;
}

std::vector<Range> ZoomCutRemap::quantizedToSpliceGrid(const std::vector<Range>& cuts, double duration,
                                                       double timescale) {
    if (cuts.empty() || !(timescale > 0) || !(duration > 0)) return cuts;
    std::vector<Range> widened;
    widened.reserve(cuts.size());
    for (const auto& [lower, upper] : cuts) {
        const double start = std::max(gridTicks(lower, timescale).floor / timescale, 0.0);
        const double end = std::min(gridTicks(upper, timescale).ceil / timescale, duration);
        if (start < end) widened.emplace_back(start, end);
    }
    return sortedAndMerged(std::move(widened));
}

double ZoomCutRemap::removedDuration(const std::vector<Range>& cuts) {
    double removed = 0;
    for (const auto& [start, end] : cuts) removed += end - start;
    return removed;
}

double ZoomCutRemap::map(double time, const std::vector<Range>& cuts) {
    double removed = 0;
    for (const auto& [start, end] : cuts) {
        if (end <= time) {
            removed += end - start;
        } else if (start < time) {
            removed += time - start;
        }
    }
    return time - removed;
}

double ZoomCutRemap::unmap(double splicedTime, const std::vector<Range>& cuts) {
    const double s = std::max(splicedTime, 0.0);
    double removed = 0;
    for (const auto& [start, end] : cuts) {
        if (start > s + removed) break;
        removed += end - start;
    }
    return s + removed;
}

std::optional<Range> ZoomCutRemap::remappedRange(const std::optional<Range>& range,
                                                 const std::vector<Range>& cuts) {
    if (!range || cuts.empty()) return range;
    const ZoomCutIndex index(cuts);
    return ZoomChannelRemap::range(range, cutFunction(index));
}

std::vector<ZoomSegment> ZoomCutRemap::remappedSegments(const std::vector<ZoomSegment>& segments,
                                                        const std::vector<Range>& cuts) {
    if (cuts.empty()) return segments;
    const ZoomCutIndex index(cuts);
    return ZoomChannelRemap::segments(segments, cutFunction(index));
}

std::optional<ZoomAudioEdit> ZoomCutRemap::remappedAudioEdit(const std::optional<ZoomAudioEdit>& edit,
                                                             const std::vector<Range>& cuts) {
    if (cuts.empty()) return edit;
    const ZoomCutIndex index(cuts);
    return ZoomChannelRemap::audioEdit(edit, cutFunction(index));
}

std::optional<Json> ZoomCutRemap::remappedSocialBadges(const std::optional<Json>& track,
                                                       const std::vector<Range>& cuts) {
    if (cuts.empty()) return track;
    const ZoomCutIndex index(cuts);
    return ZoomChannelRemap::socialBadges(track, cutFunction(index));
}

std::vector<ZoomRedactionRegion> ZoomCutRemap::remappedRedactions(
    const std::vector<ZoomRedactionRegion>& regions, const std::vector<Range>& cuts) {
    if (cuts.empty()) return regions;
    const ZoomCutIndex index(cuts);
    return ZoomChannelRemap::redactions(regions, cutFunction(index));
}

std::vector<ZoomHighlightRegion> ZoomCutRemap::remappedHighlights(
    const std::vector<ZoomHighlightRegion>& regions, const std::vector<Range>& cuts) {
    if (cuts.empty()) return regions;
    const ZoomCutIndex index(cuts);
    return ZoomChannelRemap::highlights(regions, cutFunction(index));
}

std::optional<Json> ZoomCutRemap::remappedSteps(const std::optional<Json>& track,
                                                const std::vector<Range>& cuts) {
    if (cuts.empty()) return track;
    const ZoomCutIndex index(cuts);
    ZoomChannelRemap::StepFilter filter;
    filter.dropDetached = true;
    filter.dropNegativeOrNonFinite = true;
    filter.dropInside = cuts;
    return ZoomChannelRemap::steps(track, cutFunction(index), filter);
}

std::optional<ZoomCanvasFraming> ZoomCutRemap::remappedCanvasFraming(
    const std::optional<ZoomCanvasFraming>& framing, const std::vector<Range>& cuts) {
    if (cuts.empty()) return framing;
    const ZoomCutIndex index(cuts);
    return ZoomChannelRemap::canvasFraming(framing, cutFunction(index));
}

ZoomCameraTimeline ZoomCutRemap::remappedCameraTimeline(const ZoomCameraTimeline& timeline,
                                                        const std::vector<Range>& cuts,
                                                        double geometryTimeOffset) {
    if (cuts.empty()) return timeline;
    const ZoomCutIndex index(cuts);
    return ZoomChannelRemap::cameraTimeline(timeline, cutFunction(index), geometryTimeOffset);
}

std::optional<ZoomCaptionTrack> ZoomCutRemap::remappedCaptions(const std::optional<ZoomCaptionTrack>& track,
                                                               const std::vector<Range>& cuts) {
    if (cuts.empty()) return track;
    const ZoomCutIndex index(cuts);
    return ZoomChannelRemap::captions(track, cutFunction(index));
}

std::optional<ZoomTimelineInfo> ZoomCutRemap::remappedOverlayTimeline(
    std::optional<ZoomTimelineInfo> timeline, const std::vector<Range>& cuts) {
    if (!timeline || cuts.empty()) return timeline;
    return ZoomOverlayTimelineRemap::acrossCuts(std::move(*timeline), cuts);
}

}  // namespace doziv
