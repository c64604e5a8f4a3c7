#include "AutoZoom/ZoomCursorPaths.h"

#include "AutoZoom/ZoomCaptureSpatial.h"
#include "AutoZoom/ZoomCropEvaluator.h"
#include "AutoZoom/ZoomFramingScales.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

using EventType = ZoomTimelineEvent::EventType;

bool closedContains(const Rect& rect, double x, double y) {
    return x >= rect.minX() && x <= rect.maxX() && y >= rect.minY() && y <= rect.maxY();
}

Point clampInto(const Rect& rect, Point p) {
    return {std::min(std::max(p.x, rect.minX()), rect.maxX()),
            std::min(std::max(p.y, rect.minY()), rect.maxY())};
}

struct Sample {
    double t;
    double x;
    double y;
};

}  // namespace

bool ZoomCursorPaths::isFollowWorthyPath(const std::vector<ZoomPathKeyframe>& path) {
    if (path.size() < 2) return false;
    const auto& first = path.front();
    return std::any_of(path.begin() + 1, path.end(), [&](const ZoomPathKeyframe& k) {
        return std::hypot(k.x - first.x, k.y - first.y) >= followPathMinTravel;
    });
}

bool ZoomCursorPaths::cursorPathNeedsFollow(const std::vector<ZoomPathKeyframe>& path, const Rect& staticCrop,
                                            const Rect& masterRect, bool endingInBandCounts) {
    if (path.empty() || !(staticCrop.size.width > 0) || !(staticCrop.size.height > 0)) return false;
    const Rect crop = staticCrop.standardized();
    const double dx = cursorPathEdgeMarginFraction * crop.width();
    const double dy = cursorPathEdgeMarginFraction * crop.height();
    // A side that lies on the picture's edge keeps no margin: the cursor cannot go beyond it.
    const double left = crop.minX() <= masterRect.minX() + 0.5 ? crop.minX() : crop.minX() + dx;
    const double right = crop.maxX() >= masterRect.maxX() - 0.5 ? crop.maxX() : crop.maxX() - dx;
    const double top = crop.minY() <= masterRect.minY() + 0.5 ? crop.minY() : crop.minY() + dy;
    const double bottom = crop.maxY() >= masterRect.maxY() - 0.5 ? crop.maxY() : crop.maxY() - dy;
    if (!(right > left) || !(bottom > top)) return false;
    const Rect band(left, top, right - left, bottom - top);
    int run = 0;
    for (const auto& keyframe : path) {
        if (closedContains(band, keyframe.x, keyframe.y)) {
            run = 0;
            continue;
        }
        if (++run >= cursorPathEdgeMinimumRun) return true;
    }
    if (run == 0) return false;
    const auto& last = path.back();
    return endingInBandCounts || !closedContains(crop, last.x, last.y);
}

std::vector<ZoomTimelineEvent> ZoomCursorPaths::visibleCursorEvidence(
    const std::vector<ZoomTimelineEvent>& events) {
    std::vector<ZoomTimelineEvent> result;
    for (const auto& event : events) {
        if (!std::isfinite(event.t) || event.type != EventType::cursorSample) continue;
        if (event.cursorVisible == false) continue;
        if (!event.x || !event.y || !std::isfinite(*event.x) || !std::isfinite(*event.y)) continue;
        result.push_back(event);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const ZoomTimelineEvent& a, const ZoomTimelineEvent& b) { return a.t < b.t; });
    return result;
}

std::vector<ZoomSegment> ZoomCursorPaths::attachAutomaticCursorPaths(
    const std::vector<ZoomSegment>& segments, const std::vector<ZoomTimelineEvent>& events,
    const ZoomCaptureInfo& capture, const Rect& masterRect, const Options& options) {
    std::vector<Sample> samples;
    for (const auto& event : events)
        if (event.type == EventType::autoPathSample && event.x && event.y && !std::isnan(event.t))
            samples.push_back({event.t, *event.x, *event.y});
    // Each zoom takes its samples by bisection; a list handed over out of order is put in order first.
    auto byTime = [](const Sample& a, const Sample& b) { return a.t < b.t; };
    if (!std::is_sorted(samples.begin(), samples.end(), byTime))
        std::stable_sort(samples.begin(), samples.end(), byTime);

    std::vector<double> zoomStarts;
    for (const auto& segment : segments)
        if (segment.scale > 1 && segment.enabled != false) zoomStarts.push_back(segment.start);
    std::sort(zoomStarts.begin(), zoomStarts.end());

    std::vector<ZoomSegment> result;
    result.reserve(segments.size());
    for (const auto& segment : segments) {
        result.push_back(segment);
        if (segment.source != ZoomSegment::Source::automatic || !(segment.scale > 1)) continue;

        const bool pan = segment.pathOrigin == "synthesizedPan";
        Point startPoint;
        double panFirstTime = 0;
        std::vector<ZoomPathKeyframe> parkedTail;
        if (pan) {
            if (!segment.centerKeyframes || segment.centerKeyframes->empty()) continue;
            const auto& keyframes = *segment.centerKeyframes;
            startPoint = {keyframes.front().x, keyframes.front().y};
            panFirstTime = keyframes.front().t;
            for (size_t i = 1; i < keyframes.size(); ++i)
                if (keyframes[i].x == keyframes.back().x && keyframes[i].y == keyframes.back().y)
                    parkedTail.push_back(keyframes[i]);
        } else {
            if (segment.pathOrigin || segment.trackingMode == ZoomTrackingMode::follow ||
                segment.framingTarget)
                continue;
            startPoint = {segment.center.x, segment.center.y};
        }

        const auto [rampIn, rampOut] = ZoomFramingScales::rampDurations(segment, ZoomMotionStyle::soft);
        const double t0 = std::min(segment.start + rampIn, segment.end);
        const double holdEnd = std::max(segment.start, segment.end - rampOut);
        auto nextStart = std::upper_bound(zoomStarts.begin(), zoomStarts.end(), segment.start);
        const bool handOff = nextStart != zoomStarts.end() && *nextStart <= segment.end + 0.25;
        double pathEnd = handOff ? segment.end : holdEnd;
        const bool extendsPath = handOff && holdEnd < segment.end;
        if (const auto cutoff = options.trailingSteeringCutoff;
            cutoff && segment.start <= *cutoff && *cutoff < segment.end && pathEnd > *cutoff)
            pathEnd = *cutoff;

        const Point p0 = clampInto(masterRect, startPoint);
        std::vector<ZoomPathKeyframe> path{{t0, p0.x, p0.y}};
        auto from = std::upper_bound(samples.begin(), samples.end(), t0,
                                     [](double t, const Sample& s) { return t < s.t; });
        for (auto it = from; it != samples.end() && it->t <= pathEnd; ++it) {
            const Point p = clampInto(masterRect, ZoomCaptureSpatial::canonicalPoint(it->x, it->y, capture));
            path.push_back({it->t, p.x, p.y});
        }

        if (pan && (path.size() < 2 || path[1].t >= panFirstTime)) {
            // The pan's later legs are the follow planner's to replace; the pan stays as generated.
            continue;
        }
        if (path.size() < 2 || !isFollowWorthyPath(path)) continue;

        const Rect staticCrop = ZoomCropEvaluator::cropRect(startPoint, segment.scale, masterRect);
        std::vector<ZoomPathKeyframe> held;
        for (size_t i = 1; i < path.size() && path[i].t <= holdEnd; ++i) held.push_back(path[i]);
        const std::vector<ZoomPathKeyframe> afterFirst(path.begin() + 1, path.end());
        const bool needsFollow =
            cursorPathNeedsFollow(held, staticCrop, masterRect, true) ||
            (extendsPath && cursorPathNeedsFollow(afterFirst, staticCrop, masterRect, false));
        if (!needsFollow) continue;

        const ZoomPathKeyframe second = path[1];
        if (second.t - t0 > 1.0 / 6.0) {
            // Hold still, then travel to the cursor at no more than 0.6 master widths per second.
            const double lead = std::max(
                std::hypot(second.x - p0.x, second.y - p0.y) / (std::max(masterRect.width(), 1.0) * 0.6),
                1.0 / 12.0);
            const double departure = second.t - lead;
            if (t0 + 0.001 < departure)
                path.insert(path.begin() + 1, ZoomPathKeyframe{departure, p0.x, p0.y});
        }
        if (pan) {
            const double lastTime = path.back().t;
            for (const auto& keyframe : parkedTail)
                if (keyframe.t > lastTime + 0.001) path.push_back(keyframe);
        }

        auto& adopted = result.back();
        adopted.trackingMode = ZoomTrackingMode::follow;
        adopted.centerKeyframes = std::move(path);
        adopted.pathOrigin = "cursorPath";
    }
    return result;
}

}  // namespace doziv
