#include "AutoZoom/ZoomSegmentMerge.h"

#include "AutoZoom/ZoomCropEvaluator.h"
#include "AutoZoom/ZoomFramingScales.h"
#include "AutoZoom/ZoomSegmentFields.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

constexpr ZoomMotionStyle kFallback = ZoomMotionStyle::soft;

std::vector<ZoomSegment> sortedByStart(const std::vector<ZoomSegment>& segments) {
    auto sorted = segments;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ZoomSegment& a, const ZoomSegment& b) { return a.start < b.start; });
    return sorted;
}

// Some boundary b with after < b <= upTo.
bool boundaryBetween(const std::vector<double>& sortedBoundaries, double after, double upTo) {
    auto it = std::upper_bound(sortedBoundaries.begin(), sortedBoundaries.end(), after);
    return it != sortedBoundaries.end() && *it <= upTo;
}

std::vector<double> sortedBoundaries(const std::vector<double>& boundaries) {
    std::vector<double> sorted;
    for (double b : boundaries)
        if (!std::isnan(b)) sorted.push_back(b);
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

Point centerOf(const ZoomSegment& segment) {
    return {segment.center.x, segment.center.y};
}

double length(const ZoomSegment& segment) {
    return segment.end - segment.start;
}

double dwellOf(const ZoomSegmentMerge::MotionDwell* dwell, const ZoomSegment& segment) {
    if (!dwell) return 0;
    auto it = dwell->find(segment.id);
    return it == dwell->end() ? 0 : it->second;
}

bool paceable(const ZoomSegment& segment, const ZoomSegmentMerge::MotionDwell* dwell) {
    if (segment.isFollowPath() || segment.source == ZoomSegment::Source::user ||
        ZoomSegmentFields::rule(segment) == "hold")
        return false;
    const double motionDwell = dwellOf(dwell, segment);
    if (!(motionDwell < ZoomSegmentMerge::pacingMotionDwellSeconds)) return false;
    const auto ramps = ZoomFramingScales::rampDurations(segment, kFallback);
    const double hold = length(segment) - ramps.rampIn - ramps.rampOut - motionDwell;
    return hold <= ZoomSegmentMerge::pacingMaxPaceableActivity;
}

struct PanGeometry {
    double scale;
    Point from;
    Point to;
    double distance;
};

std::optional<PanGeometry> panGeometry(const ZoomSegment& a, const ZoomSegment& b, const Rect& masterRect) {
    if (!(masterRect.width() > 0)) return std::nullopt;
    const double scale = std::min(a.scale, b.scale);
    const Rect fromCrop = ZoomCropEvaluator::cropRect(centerOf(a), scale, masterRect);
    const Rect toCrop = ZoomCropEvaluator::cropRect(centerOf(b), scale, masterRect);
    const Point from{fromCrop.midX(), fromCrop.midY()}, to{toCrop.midX(), toCrop.midY()};
    const double distance = std::hypot(to.x - from.x, to.y - from.y);
    if (!(distance > 1)) return std::nullopt;
    return PanGeometry{scale, from, to, distance};
}

ZoomSegment panSegment(const ZoomSegment& a, const ZoomSegment& b, double end, const PanGeometry& pan,
                       std::vector<ZoomPathKeyframe> keyframes) {
    ZoomSegment merged = a;
    merged.end = end;
    merged.center = b.center;
    merged.scale = pan.scale;
    merged.trackingMode = ZoomTrackingMode::follow;
    merged.centerKeyframes = std::move(keyframes);
    merged.pathOrigin = "synthesizedPan";
    merged.otherFields["rule"] = "synthesizedPan";
    merged.framingTarget = b.framingTarget ? b.framingTarget : a.framingTarget;
    return merged;
}

}  // namespace

Rect ZoomSegmentMerge::innerCrop(const ZoomSegment& segment, const Rect& masterRect) {
    const Rect crop = ZoomCropEvaluator::cropRect(centerOf(segment), segment.scale, masterRect);
    return crop.insetBy(0.1 * crop.width(), 0.1 * crop.height());
}

bool ZoomSegmentMerge::shareTarget(const ZoomSegment& a, const ZoomSegment& b, const Rect& masterRect) {
    const Rect innerA = innerCrop(a, masterRect), innerB = innerCrop(b, masterRect);
    return !innerA.isNull() && !innerB.isNull() && innerA.contains(centerOf(b)) &&
           innerB.contains(centerOf(a));
}

std::optional<ZoomSegment> ZoomSegmentMerge::pannedMerge(const ZoomSegment& first, const ZoomSegment& second,
                                                         const Rect& masterRect) {
    const auto pan = panGeometry(first, second, masterRect);
    if (!pan) return std::nullopt;
    const double width = masterRect.width();
    double p = std::clamp(pan->distance / (0.6 * width), 0.5, 1.2);
    const double end = std::max(first.end, second.end);
    ZoomSegment extended = first;
    extended.end = end;
    const double holdEnd = end - ZoomFramingScales::rampDurations(extended, kFallback).rampOut;
    const double begin = second.start;
    if (holdEnd - begin < 0.5) return std::nullopt;
    p = std::min(holdEnd - begin, p);
    if (pan->distance / p > 0.9 * width) return std::nullopt;
    std::vector<ZoomPathKeyframe> keyframes{{begin, pan->from.x, pan->from.y},
                                            {begin + p, pan->to.x, pan->to.y}};
    const double parked = std::min(holdEnd, begin + p + 1);
    if (begin + p + 0.01 < parked) keyframes.push_back({parked, pan->to.x, pan->to.y});
    return panSegment(first, second, end, *pan, std::move(keyframes));
}

std::optional<ZoomSegment> ZoomSegmentMerge::rapidPanMerge(const ZoomSegment& first,
                                                           const ZoomSegment& second,
                                                           const Rect& masterRect) {
    const auto pan = panGeometry(first, second, masterRect);
    if (!pan) return std::nullopt;
    const double width = masterRect.width();
    const double end = std::max(first.end, second.end);
    ZoomSegment extended = first;
    extended.end = end;
    const auto ramps = ZoomFramingScales::rampDurations(extended, kFallback);
    const double zoomedIn = first.start + ramps.rampIn;
    const double holdEnd = end - ramps.rampOut;
    double p = std::clamp(pan->distance / (0.6 * width), 0.5, 1.2);
    double x = zoomedIn + 0.35;
    if (holdEnd - (zoomedIn + 0.35) < p) x = std::max(zoomedIn + 0.15, holdEnd - p);
    if (!(zoomedIn + 0.01 < x && holdEnd - x >= 0.5)) return std::nullopt;
    p = std::min(holdEnd - x, p);
    if (pan->distance / p > 0.9 * width) return std::nullopt;
    std::vector<ZoomPathKeyframe> keyframes{
        {zoomedIn, pan->from.x, pan->from.y}, {x, pan->from.x, pan->from.y}, {x + p, pan->to.x, pan->to.y}};
    const double parked = std::min(holdEnd, x + p + 1);
    if (x + p + 0.01 < parked) keyframes.push_back({parked, pan->to.x, pan->to.y});
    return panSegment(first, second, end, *pan, std::move(keyframes));
}

std::vector<ZoomSegment> ZoomSegmentMerge::mergeOverlapping(const std::vector<ZoomSegment>& segments,
                                                            const Rect& masterRect, bool targetPanEnabled,
                                                            MotionDwell& motionDwell,
                                                            const std::vector<double>& protectedBoundaries) {
    if (segments.empty()) return {};
    const auto boundaries = sortedBoundaries(protectedBoundaries);
    auto sorted = sortedByStart(segments);
    std::vector<ZoomSegment> result;
    result.reserve(sorted.size());
    result.push_back(std::move(sorted[0]));
    for (size_t i = 1; i < sorted.size(); ++i) {
        ZoomSegment& next = sorted[i];
        ZoomSegment& last = result.back();
        if (boundaryBetween(boundaries, last.start, next.start)) {
            if (next.start < last.end && !last.isFollowPath() && !next.isFollowPath()) last.end = next.start;
            result.push_back(std::move(next));
            continue;
        }
        if (next.start > last.end) {
            result.push_back(std::move(next));
            continue;
        }
        const bool lastFollows = last.isFollowPath(), nextFollows = next.isFollowPath();
        if (!lastFollows && !nextFollows && next.end > last.end && !shareTarget(last, next, masterRect)) {
            const double zoomedIn = last.start + ZoomFramingScales::rampDurations(last, kFallback).rampIn;
            if (!(next.start - zoomedIn < 0.4)) {
                if (targetPanEnabled) {
                    if (auto panned = pannedMerge(last, next, masterRect)) {
                        last = std::move(*panned);
                        continue;
                    }
                }
                last.end = next.start;
                result.push_back(std::move(next));
                continue;
            }
        }
        // Union.
        const double end = std::max(last.end, next.end);
        if (auto nextDwell = motionDwell.find(next.id); nextDwell != motionDwell.end()) {
            const double value = nextDwell->second;
            auto lastDwell = motionDwell.find(last.id);
            if (lastDwell == motionDwell.end()) {
                if (value > 0) motionDwell[last.id] = value;
            } else if (value > lastDwell->second) {
                lastDwell->second = value;
            }
        }
        if (lastFollows || nextFollows) {
            std::vector<ZoomPathKeyframe> keyframes;
            if (lastFollows) keyframes = *last.centerKeyframes;
            if (nextFollows)
                keyframes.insert(keyframes.end(), next.centerKeyframes->begin(), next.centerKeyframes->end());
            if (!lastFollows) {
                const double t = std::max(
                    last.start, last.end - ZoomFramingScales::rampDurations(last, kFallback).rampOut);
                keyframes.push_back({t, last.center.x, last.center.y});
            }
            if (!nextFollows) {
                const double t =
                    std::min(next.start + ZoomFramingScales::rampDurations(next, kFallback).rampIn, next.end);
                keyframes.push_back({t, next.center.x, next.center.y});
            }
            std::stable_sort(keyframes.begin(), keyframes.end(),
                             [](const ZoomPathKeyframe& a, const ZoomPathKeyframe& b) { return a.t < b.t; });
            const bool allPans = (!lastFollows || last.pathOrigin == "synthesizedPan") &&
                                 (!nextFollows || next.pathOrigin == "synthesizedPan");
            last.end = end;
            last.trackingMode = ZoomTrackingMode::follow;
            last.center = {keyframes.back().x, keyframes.back().y};
            last.centerKeyframes = std::move(keyframes);
            if (allPans)
                last.pathOrigin = "synthesizedPan";
            else
                last.pathOrigin.reset();
            continue;
        }
        ZoomPoint center = next.center;
        const bool sameTarget = shareTarget(last, next, masterRect);
        if (sameTarget && !next.framingTarget) {
            center = last.center;
        } else if (targetPanEnabled && !sameTarget) {
            if (auto panned = rapidPanMerge(last, next, masterRect)) {
                last = std::move(*panned);
                continue;
            }
        }
        last.end = end;
        last.center = center;
        last.scale = std::min(last.scale, next.scale);
        if (next.framingTarget) last.framingTarget = next.framingTarget;
    }
    return result;
}

std::vector<ZoomSegment> ZoomSegmentMerge::applyPacing(const std::vector<ZoomSegment>& segments,
                                                       const Rect& masterRect, const MotionDwell& motionDwell,
                                                       const std::vector<double>& protectedBoundaries) {
    if (segments.size() < 2) return segments;
    const auto boundaries = sortedBoundaries(protectedBoundaries);
    auto sorted = sortedByStart(segments);
    std::vector<ZoomSegment> result{std::move(sorted[0])};
    std::vector<Point> pacedCenters{centerOf(result[0])};
    for (size_t i = 1; i < sorted.size(); ++i) {
        ZoomSegment& next = sorted[i];
        ZoomSegment& last = result.back();
        const double gap = next.start - last.end;
        if (!(0.001 < gap && gap < pacingMinimumGap) || boundaryBetween(boundaries, last.start, next.start) ||
            !paceable(last, &motionDwell) || !paceable(next, &motionDwell)) {
            pacedCenters.assign(1, centerOf(next));
            result.push_back(std::move(next));
            continue;
        }
        const Rect nextInner = innerCrop(next, masterRect);
        const bool allInside =
            !nextInner.isNull() && std::all_of(pacedCenters.begin(), pacedCenters.end(),
                                               [&](const Point& p) { return nextInner.contains(p); });
        if (shareTarget(last, next, masterRect) && allInside) {
            last.end = next.end;
            last.scale = std::min(last.scale, next.scale);
            if (next.framingTarget) {
                last.framingTarget = next.framingTarget;
                last.center = next.center;
            }
            pacedCenters.push_back(centerOf(next));
        } else if (length(last) <= length(next)) {
            pacedCenters.assign(1, centerOf(next));
            last = std::move(next);
        }
    }
    return result;
}

std::vector<std::string> ZoomSegmentMerge::pacingSuppressionIDs(const std::vector<ZoomSegment>& segments) {
    std::vector<ZoomSegment> enabled;
    for (const auto& segment : segments)
        if (segment.enabled != false) enabled.push_back(segment);
    std::vector<std::string> ids;
    if (enabled.size() < 2) return ids;
    auto sorted = sortedByStart(enabled);
    const ZoomSegment* current = &sorted[0];
    for (size_t i = 1; i < sorted.size(); ++i) {
        const ZoomSegment& next = sorted[i];
        const double gap = next.start - current->end;
        if (0.001 < gap && gap < pacingMinimumGap && paceable(*current, nullptr) && paceable(next, nullptr)) {
            if (length(*current) <= length(next)) {
                ids.push_back(current->id);
                current = &next;
            } else {
                ids.push_back(next.id);
            }
        } else {
            current = &next;
        }
    }
    return ids;
}

}  // namespace doziv
