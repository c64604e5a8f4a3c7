#include "AutoZoom/ZoomTypingHandoffPlanner.h"

#include "AutoZoom/ZoomCropEvaluator.h"
#include "AutoZoom/ZoomFramingPathFragment.h"
#include "AutoZoom/ZoomFramingScales.h"
#include "AutoZoom/ZoomSegmentFields.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

constexpr ZoomMotionStyle handoffFallback = ZoomMotionStyle::soft;

// A segment's framing at presentation time p, held at its plateau between its own ramps.
Rect heldFraming(const ZoomSegment& segment, double presentation, double plateau, const Rect& masterRect,
                 bool reduceMotion) {
    const Point center =
        ZoomCropEvaluator::framingCenter(segment, presentation, plateau, masterRect, reduceMotion);
    return ZoomCropEvaluator::cropRect(center, segment.scale, masterRect);
}

}  // namespace

bool ZoomTypingHandoffPlanner::eligibleOwner(const ZoomSegment& segment) {
    const auto rule = ZoomSegmentFields::rule(segment);
    return segment.enabled != false && segment.source == ZoomSegment::Source::automatic &&
           !ZoomSegmentFields::framingRepairOptOut(segment) && rule && *rule != "hold" &&
           !segment.pointerGuidance && std::isfinite(segment.start) && std::isfinite(segment.end) &&
           segment.start < segment.end && std::isfinite(segment.scale) && segment.scale > 1;
}

bool ZoomTypingHandoffPlanner::bridgeOwner(const ZoomSegment& segment) {
    return eligibleOwner(segment) &&
           (!segment.isFollowPath() || segment.isSynthesizedPan() || segment.isCursorPathFollow());
}

double ZoomTypingHandoffPlanner::handoffStart(const ZoomSegment& leaving,
                                              const std::optional<ZoomTypingHandoff>& received) {
    const double ready = received && received->toID == leaving.id
                             ? received->end
                             : leaving.start + ZoomFramingScales::handedExitRampIn(leaving, handoffFallback);
    const double rampOut = ZoomFramingScales::intrinsicRampDurations(leaving, handoffFallback).rampOut;
    return std::max(ready, leaving.end - rampOut);
}

bool ZoomTypingHandoffPlanner::holdsSameCrop(const ZoomSegment& a, const ZoomSegment& b,
                                             const Rect& masterRect) {
    if (a.isFollowPath() || b.isFollowPath()) return false;
    if (ZoomFramingPathFragment::segmentHasFragments(a) || ZoomFramingPathFragment::segmentHasFragments(b))
        return false;
    if (!(std::fabs(a.scale - b.scale) < 1e-9)) return false;
    const Rect first = ZoomCropEvaluator::cropRect(Point{a.center.x, a.center.y}, a.scale, masterRect);
    const Rect second = ZoomCropEvaluator::cropRect(Point{b.center.x, b.center.y}, b.scale, masterRect);
    return std::fabs(first.minX() - second.minX()) <= 0.5 && std::fabs(first.minY() - second.minY()) <= 0.5 &&
           std::fabs(first.width() - second.width()) <= 0.5 &&
           std::fabs(first.height() - second.height()) <= 0.5;
}

std::optional<ZoomTypingHandoffPlanner::Pair> ZoomTypingHandoffPlanner::active(
    double t, const std::vector<ZoomSegment>& segments) {
    if (segments.size() < 2) return std::nullopt;
    for (size_t k = 0; k + 1 < segments.size(); ++k) {
        const auto& handoff = segments[k].typingHandoff;
        if (!handoff || !(handoff->start <= t && t <= handoff->end)) continue;
        if (handoff->fromID != segments[k].id || handoff->toID != segments[k + 1].id) continue;
        if (segments[k + 1].incomingTypingHandoff != handoff) continue;
        return Pair{*handoff, &segments[k], &segments[k + 1]};
    }
    return std::nullopt;
}

Rect ZoomTypingHandoffPlanner::crop(double t, const Pair& pair, const Rect& masterRect, bool reduceMotion) {
    const ZoomTypingHandoff& handoff = pair.handoff;
    const ZoomSegment& from = *pair.from;
    const ZoomSegment& to = *pair.to;
    const auto fromRamps = ZoomFramingScales::intrinsicRampDurations(from, handoffFallback);
    const auto toRamps = ZoomFramingScales::intrinsicRampDurations(to, handoffFallback);

    const double presentationFrom = std::min(handoff.adoption, t);
    const double plateauFrom = std::min(from.end, std::max(from.start + fromRamps.rampIn, presentationFrom));
    const Rect leaving = heldFraming(from, presentationFrom, plateauFrom, masterRect, reduceMotion);

    const double presentationTo = std::max(handoff.adoption, t);
    const double plateauTo =
        std::min(to.end - toRamps.rampOut, std::max(to.start + toRamps.rampIn, presentationTo));
    const Rect receiving = heldFraming(to, presentationTo, plateauTo, masterRect, reduceMotion);

    const double base = handoff.panStart.value_or(handoff.adoption);
    double u = (t - base) / (handoff.end - base);
    u = std::isnan(u) ? 0 : std::clamp(u, 0.0, 1.0);
    if (!reduceMotion) u = u * u * u * (u * (6 * u - 15) + 10);  // smootherstep
    return ZoomCropEvaluator::interpolateRect(leaving, receiving, u);
}

}  // namespace doziv
