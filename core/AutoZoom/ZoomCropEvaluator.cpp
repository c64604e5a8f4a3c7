#include "AutoZoom/ZoomCropEvaluator.h"

#include "AutoZoom/ZoomFramingPathFragment.h"
#include "AutoZoom/ZoomFramingScales.h"
#include "AutoZoom/ZoomSegmentFields.h"
#include "AutoZoom/ZoomSegmentTimeIndex.h"
#include "AutoZoom/ZoomTypingHandoffPlanner.h"
#include "Video/ZoomMotionEasing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace doziv {

namespace {

bool isHandoffPair(double t, const ZoomSegment& from, const ZoomSegment& to) {
    const auto& handoff = from.typingHandoff;
    return handoff && handoff->start <= t && t <= handoff->end && from.id == handoff->fromID &&
           to.id == handoff->toID && to.incomingTypingHandoff == handoff;
}

// Walks the candidates (in array order) once: a hand-off pair, else the first usable containing segment.
template <typename At>
Rect evaluate(double t, size_t count, At at, const Rect& masterRect, ZoomMotionStyle motion,
              bool reduceMotion) {
    for (size_t k = 0; k < count; ++k) {
        const ZoomSegment& segment = at(k);
        if (ZoomCropEvaluator::refusalReason(segment)) continue;
        if (segment.typingHandoff && k + 1 < count) {
            const ZoomSegment& next = at(k + 1);
            if (isHandoffPair(t, segment, next) && !ZoomCropEvaluator::refusalReason(next))
                return ZoomTypingHandoffPlanner::crop(t, {*segment.typingHandoff, &segment, &next},
                                                      masterRect, reduceMotion);
        }
        if (segment.start <= t && t <= segment.end)
            return ZoomCropEvaluator::activeSegmentCrop(t, segment, masterRect, motion, reduceMotion);
    }
    return masterRect;
}

}  // namespace

std::optional<std::string> ZoomCropEvaluator::refusalReason(const ZoomSegment& segment) {
    if (!std::isfinite(segment.start) || !std::isfinite(segment.end))
        return "start or end is not a finite time";
    if (!(segment.start < segment.end)) return "start is not before end";
    if (!std::isfinite(segment.scale)) return "scale is not a finite number";
    if (segment.scale < 1) return "scale is below 1";
    if (!std::isfinite(segment.center.x) || !std::isfinite(segment.center.y))
        return "centre is not a finite point";
    return std::nullopt;
}

Rect ZoomCropEvaluator::cropRect(double t, const std::vector<ZoomSegment>& segments, const Rect& masterRect,
                                 ZoomMotionStyle motion, bool reduceMotion) {
    return evaluate(
        t, segments.size(), [&](size_t k) -> const ZoomSegment& { return segments[k]; }, masterRect, motion,
        reduceMotion);
}

Rect ZoomCropEvaluator::cropRect(double t, const std::vector<ZoomSegment>& segments,
                                 const ZoomSegmentTimeIndex& index, const Rect& masterRect,
                                 ZoomMotionStyle motion, bool reduceMotion) {
    std::vector<int64_t> found = index.indices(t, t);
    std::erase_if(found, [&](int64_t i) { return i < 0 || static_cast<size_t>(i) >= segments.size(); });
    return evaluate(
        t, found.size(),
        [&](size_t k) -> const ZoomSegment& { return segments[static_cast<size_t>(found[k])]; }, masterRect,
        motion, reduceMotion);
}

Point ZoomCropEvaluator::framingCenter(const ZoomSegment& segment, double presentationTime,
                                       double plateauTime, const Rect& masterRect, bool reduceMotion) {
    const Point fixed = clampPoint({segment.center.x, segment.center.y}, masterRect);
    if (reduceMotion) return fixed;
    if (ZoomFramingPathFragment::segmentHasFragments(segment)) {
        const auto fragments = ZoomFramingPathFragment::of(segment);
        if (const auto found = ZoomFramingPathFragment::evaluation(presentationTime, plateauTime, fragments))
            return interpolatedCenter(found->time, found->fragment->keyframes, masterRect);
    }
    if (segment.isFollowPath()) return interpolatedCenter(plateauTime, *segment.centerKeyframes, masterRect);
    return fixed;
}

Rect ZoomCropEvaluator::activeSegmentCrop(double t, const ZoomSegment& segment, const Rect& masterRect,
                                          ZoomMotionStyle motion, bool reduceMotion) {
    if (t == segment.end) return masterRect;
    const ZoomMotionStyle style = ZoomSegmentFields::resolvedMotionStyle(segment, motion);
    // The ramps take the caller's style as fallback, not the segment's resolved one.
    const auto ramps = ZoomFramingScales::rampDurations(segment, motion);
    const double rampInEnd = segment.start + ramps.rampIn;
    const double rampOutStart = segment.end - ramps.rampOut;
    const double plateau = std::min(rampOutStart, std::max(rampInEnd, t));
    const Point center = framingCenter(segment, t, plateau, masterRect, reduceMotion);
    const Rect target = cropRect(center, segment.scale, masterRect);
    const bool cinematic = style == ZoomMotionStyle::cinematic;
    if (ramps.rampIn > 0 && t < rampInEnd) {
        double u = (t - segment.start) / ramps.rampIn;
        if (!reduceMotion) u = ZoomMotionEasing::zoomIn(u, style);
        return cinematic ? cinematicRamp(masterRect, target, u, true)
                         : interpolateRect(masterRect, target, u);
    }
    if (ramps.rampOut > 0 && t > rampOutStart) {
        double u = (t - rampOutStart) / ramps.rampOut;
        if (!reduceMotion) u = ZoomMotionEasing::zoomOut(u, style);
        return cinematic ? cinematicRamp(masterRect, target, u, false)
                         : interpolateRect(target, masterRect, u);
    }
    return target;
}

Rect ZoomCropEvaluator::cinematicRamp(const Rect& masterRect, const Rect& target, double u, bool zoomingIn) {
    const double progress = std::max(u, 0.0);
    const double masterWidth = masterRect.width();
    const double logA = std::log(masterWidth / std::max(masterWidth, 1.0));
    const double logB = std::log(masterWidth / std::max(target.width(), 1.0));
    const double scale =
        zoomingIn ? std::exp(logA + progress * (logB - logA)) : std::exp(logB + progress * (logA - logB));
    if (!(scale > 1)) return masterRect;

    const Point from =
        zoomingIn ? Point{masterRect.midX(), masterRect.midY()} : Point{target.midX(), target.midY()};
    const Point to =
        zoomingIn ? Point{target.midX(), target.midY()} : Point{masterRect.midX(), masterRect.midY()};
    const Point center{from.x + progress * (to.x - from.x), from.y + progress * (to.y - from.y)};
    const Rect crop = cropRect(center, scale, masterRect);

    const double larger = std::max(masterRect.width(), masterRect.height());
    const double gap = std::nextafter(larger, std::numeric_limits<double>::infinity()) - larger;
    const double eps = std::max(4 * gap, 1e-7);
    const Rect& reference = target.width() < masterRect.width() ? target : masterRect;
    double x = crop.minX();
    if (std::fabs(reference.minX() - masterRect.minX()) <= eps)
        x = masterRect.minX();
    else if (std::fabs(reference.maxX() - masterRect.maxX()) <= eps)
        x = masterRect.maxX() - crop.width();
    double y = crop.minY();
    if (std::fabs(reference.minY() - masterRect.minY()) <= eps)
        y = masterRect.minY();
    else if (std::fabs(reference.maxY() - masterRect.maxY()) <= eps)
        y = masterRect.maxY() - crop.height();
    return Rect(x, y, crop.width(), crop.height());
}

Point ZoomCropEvaluator::centerPoint(double time, const ZoomSegment& segment, const Rect& masterRect,
                                     bool reduceMotion, std::optional<double> presentationTime) {
    return framingCenter(segment, presentationTime.value_or(time), time, masterRect, reduceMotion);
}

Rect ZoomCropEvaluator::cropRect(Point center, double scale, const Rect& masterRect) {
    const double width = masterRect.width() / scale;
    const double height = masterRect.height() / scale;
    double x = center.x - width / 2;
    double y = center.y - height / 2;
    if (x < masterRect.minX()) x = masterRect.minX();
    if (y < masterRect.minY()) y = masterRect.minY();
    if (x + width > masterRect.maxX()) x = masterRect.maxX() - width;
    if (y + height > masterRect.maxY()) y = masterRect.maxY() - height;
    return Rect(x, y, width, height);
}

Point ZoomCropEvaluator::interpolatedCenter(double t, const std::vector<ZoomPathKeyframe>& keyframes,
                                            const Rect& masterRect) {
    if (keyframes.empty()) return {masterRect.midX(), masterRect.midY()};
    const auto& first = keyframes.front();
    const auto& last = keyframes.back();
    if (t <= first.t) return clampPoint({first.x, first.y}, masterRect);
    if (t >= last.t) return clampPoint({last.x, last.y}, masterRect);

    // The first keyframe at or after t (never the first keyframe itself, whose time is before t).
    const auto found = std::lower_bound(keyframes.begin() + 1, keyframes.end() - 1, t,
                                        [](const ZoomPathKeyframe& k, double time) { return k.t < time; });
    const size_t k = static_cast<size_t>(found - keyframes.begin());
    const ZoomPathKeyframe& p0 = keyframes[k - 1];
    const ZoomPathKeyframe& p1 = keyframes[k];
    const double dt = p1.t - p0.t;
    if (dt <= 0) return clampPoint({p1.x, p1.y}, masterRect);

    const double s = (t - p0.t) / dt;
    const double s2 = s * s;
    const double s3 = s2 * s;
    const double h00 = 2 * s3 - 3 * s2 + 1;
    const double h10 = s3 - 2 * s2 + s;
    const double h01 = 3 * s2 - 2 * s3;
    const double h11 = s3 - s2;
    constexpr double tiny = 0x1p-52;
    const ZoomPathKeyframe* previous = k >= 2 ? &keyframes[k - 2] : nullptr;
    const ZoomPathKeyframe* next = k + 1 < keyframes.size() ? &keyframes[k + 1] : nullptr;

    // Harmonic-mean tangents: no overshoot between keyframes, flat where the path turns back.
    auto axis = [&](double ZoomPathKeyframe::*member) {
        const double v0 = p0.*member;
        const double v1 = p1.*member;
        const double d = (v1 - v0) / dt;
        const double dp = previous ? (v0 - previous->*member) / std::max(p0.t - previous->t, tiny) : d;
        const double dn = next ? (next->*member - v1) / std::max(next->t - p1.t, tiny) : d;
        const double m0 = d * dp > 0 ? 2 * d * dp / (d + dp) : 0;
        const double m1 = d * dn > 0 ? 2 * d * dn / (d + dn) : 0;
        return h00 * v0 + h10 * dt * m0 + h01 * v1 + h11 * dt * m1;
    };
    return clampPoint({axis(&ZoomPathKeyframe::x), axis(&ZoomPathKeyframe::y)}, masterRect);
}

Rect ZoomCropEvaluator::interpolateRect(const Rect& from, const Rect& to, double t) {
    const double u = !(t > 0) ? 0 : (t > 1 ? 1 : t);  // no number counts as the start
    return Rect(from.origin.x + u * (to.origin.x - from.origin.x),
                from.origin.y + u * (to.origin.y - from.origin.y),
                from.size.width + u * (to.size.width - from.size.width),
                from.size.height + u * (to.size.height - from.size.height));
}

bool ZoomCropEvaluator::validInterpolationPath(const std::vector<ZoomPathKeyframe>& keyframes) {
    for (size_t i = 0; i < keyframes.size(); ++i) {
        const auto& k = keyframes[i];
        if (!std::isfinite(k.t) || !std::isfinite(k.x) || !std::isfinite(k.y)) return false;
        if (i > 0 && !(keyframes[i - 1].t < k.t)) return false;
    }
    return true;
}

Point ZoomCropEvaluator::clampPoint(Point point, const Rect& rect) {
    // Raised to the minimum first, then lowered to the maximum.
    return {std::min(std::max(point.x, rect.minX()), rect.maxX()),
            std::min(std::max(point.y, rect.minY()), rect.maxY())};
}

}  // namespace doziv
