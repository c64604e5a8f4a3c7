#include "AutoZoom/ZoomFramingScales.h"

#include "AutoZoom/ZoomCropEvaluator.h"
#include "AutoZoom/ZoomSegmentFields.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace doziv {

namespace {

bool finitePositive(double value) {
    return std::isfinite(value) && value > 0;
}

bool masterUsable(const Rect& master) {
    return finitePositive(master.width()) && finitePositive(master.height());
}

// Recorded positions of a capture whose master rectangle is not its output frame are in points.
bool needsLegacyPointScale(const ZoomCaptureInfo& capture) {
    const auto& master = capture.masterRect;
    return std::fabs(master.x) > 0.5 || std::fabs(master.y) > 0.5 ||
           std::fabs(master.width - static_cast<double>(capture.outputSize.width)) > 0.5 ||
           std::fabs(master.height - static_cast<double>(capture.outputSize.height)) > 0.5;
}

double clampedSpan(double value, double duration) {
    if (!std::isfinite(value)) return 0;
    return std::clamp(value, 0.0, duration);
}

}  // namespace

bool ZoomFramingScales::validFramingRect(const Rect& rect) {
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && finitePositive(rect.size.width) &&
           finitePositive(rect.size.height);
}

double ZoomFramingScales::fittedScaleOnLadder(double fittedScale, double peak) {
    if (!std::isfinite(fittedScale) || !finitePositive(peak)) return peak;
    const double fit = std::min(fittedScale, peak);
    const std::array<double, 4> ladder{1.5, 1.8, 2.2, peak};
    std::optional<double> best;
    for (double rung : ladder) {
        if (rung <= peak + 0.0005 && rung <= 1.05 * fit + 0.0005 && (!best || rung > *best)) best = rung;
    }
    return best.value_or(fit);
}

double ZoomFramingScales::constrainedFramingScale(double preferredFit, double hardFit, double peak) {
    if (!std::isfinite(preferredFit) || !std::isfinite(hardFit) || !std::isfinite(peak)) return 1;
    if (hardFit < 1 || peak < 1) return 1;
    const double preferred = std::min(std::max(preferredFit, 1.2), peak);
    const double rung = fittedScaleOnLadder(preferred, peak);
    return std::max(1.0, std::min({rung, hardFit, peak}));
}

double ZoomFramingScales::fieldFramingScale(const Rect& field, const Rect& masterRect, double peak) {
    if (!validFramingRect(field) || !masterUsable(masterRect)) return 1;
    const Rect visible = field.intersection(masterRect);
    if (visible.isNull() || !validFramingRect(visible)) return 1;
    const double preferred = std::min(masterRect.height() / (1.4 * visible.height()),
                                      std::max(masterRect.width() / (1.4 * visible.width()), peak));
    const double hard = masterRect.height() / visible.height();
    return constrainedFramingScale(preferred, hard, peak);
}

Point ZoomFramingScales::fieldFramingCenter(const Rect& field, double scale, const Rect& masterRect,
                                            std::optional<double> anchorX) {
    const Point middle{field.midX(), field.midY()};
    if (!finitePositive(scale) || !(masterRect.width() > 0) || !(field.width() > 0)) return middle;
    const double cropWidth = masterRect.width() / scale;
    const double margin = 0.06 * cropWidth;
    if (cropWidth >= field.width() + 2 * margin) return middle;
    // A field wider than the crop is framed from its left edge; a caret keeps one margin of room.
    double left = field.minX() - margin;
    if (anchorX && std::isfinite(*anchorX) && *anchorX >= field.minX() && *anchorX <= field.maxX())
        left = std::max(left, *anchorX + margin - cropWidth);
    return {left + cropWidth / 2, field.midY()};
}

double ZoomFramingScales::targetFramingScale(const Rect& target, const Rect& masterRect, double peak,
                                             double margin) {
    if (!validFramingRect(target) || !masterUsable(masterRect)) return 1;
    const Rect visible = target.intersection(masterRect);
    if (visible.isNull() || !validFramingRect(visible)) return 1;
    const double fit = std::min(masterRect.height() / visible.height(), masterRect.width() / visible.width());
    const double scale = constrainedFramingScale(fit / margin, fit, peak);
    const Rect crop = ZoomCropEvaluator::cropRect(Point{visible.midX(), visible.midY()}, scale, masterRect);
    const Rect grown(crop.minX() - 0.000001, crop.minY() - 0.000001, crop.width() + 0.000002,
                     crop.height() + 0.000002);
    const bool fits = grown.minX() <= visible.minX() && grown.minY() <= visible.minY() &&
                      grown.maxX() >= visible.maxX() && grown.maxY() >= visible.maxY();
    return fits ? scale : 1;
}

double ZoomFramingScales::menuFramingScale(const Rect& menu, const Rect& masterRect, double peak) {
    return targetFramingScale(menu, masterRect, peak, 1.15);
}

double ZoomFramingScales::windowFramingScale(const Rect& window, const Rect& masterRect, double peak) {
    return targetFramingScale(window, masterRect, peak, 1.2);
}

double ZoomFramingScales::clampRetainedFraction(const Rect& clamped, double rawWidth, double rawHeight,
                                                const ZoomCaptureInfo& capture) {
    if (!(rawWidth > 0) || !(rawHeight > 0)) return 0;
    if (needsLegacyPointScale(capture)) {
        const double masterWidth = capture.masterRect.width;
        const double masterHeight = capture.masterRect.height;
        rawWidth =
            masterWidth > 0 ? rawWidth * static_cast<double>(capture.outputSize.width) / masterWidth : 0;
        rawHeight =
            masterHeight > 0 ? rawHeight * static_cast<double>(capture.outputSize.height) / masterHeight : 0;
    }
    const double rawArea = rawWidth * rawHeight;
    if (!(rawArea > 0)) return 0;
    return clamped.width() * clamped.height() / rawArea;
}

ZoomFramingScales::Ramps ZoomFramingScales::intrinsicRampDurations(const ZoomSegment& segment,
                                                                   ZoomMotionStyle fallback) {
    const double duration = segment.end - segment.start;
    if (ZoomSegmentFields::resolvedMotionStyle(segment, fallback) == ZoomMotionStyle::cinematic) {
        // Ramp-in plus ramp-out never exceed 80 % of the segment.
        const double budget = 0.8 * std::max(duration, 0.0);
        if (budget < 1.8) return {0.8 * budget / 1.8, 1.0 * budget / 1.8};
        return {0.8, 1.0};
    }
    if (std::isfinite(duration) && duration > 0 && duration < 0.7)
        return {0.3 * duration / 0.7, 0.4 * duration / 0.7};
    return {0.3, 0.4};
}

double ZoomFramingScales::handedExitRampIn(const ZoomSegment& segment, ZoomMotionStyle fallback) {
    const double duration = segment.end - segment.start;
    if (!finitePositive(duration)) return intrinsicRampDurations(segment, fallback).rampIn;
    if (ZoomSegmentFields::resolvedMotionStyle(segment, fallback) == ZoomMotionStyle::cinematic)
        return std::min(0.8 * duration, 0.8);
    return std::min(duration, 0.3);
}

ZoomFramingScales::Ramps ZoomFramingScales::rampDurations(const ZoomSegment& segment,
                                                          ZoomMotionStyle fallback) {
    const Ramps intrinsic = intrinsicRampDurations(segment, fallback);
    const ZoomTypingHandoff* incoming =
        segment.incomingTypingHandoff && segment.incomingTypingHandoff->toID == segment.id
            ? &*segment.incomingTypingHandoff
            : nullptr;
    const ZoomTypingHandoff* outgoing = segment.typingHandoff && segment.typingHandoff->fromID == segment.id
                                            ? &*segment.typingHandoff
                                            : nullptr;
    const double duration = segment.end - segment.start;
    if ((!incoming && !outgoing) || !finitePositive(duration)) return intrinsic;

    const bool cinematic =
        ZoomSegmentFields::resolvedMotionStyle(segment, fallback) == ZoomMotionStyle::cinematic;
    const double cap = cinematic ? 1.0 : 0.4;
    const double budget = cinematic ? 0.8 * duration : duration;

    double rampIn = 0;
    if (incoming)
        rampIn = clampedSpan(incoming->end - segment.start, duration);
    else
        rampIn = std::min(handedExitRampIn(segment, fallback),
                          clampedSpan(outgoing->start - segment.start, duration));

    double rampOut = 0;
    if (outgoing) {
        rampOut = clampedSpan(segment.end - outgoing->start, duration);
    } else {
        const double counted = incoming->stationary ? 0 : rampIn;
        rampOut = std::min(std::max(intrinsic.rampOut, std::min(budget - counted, cap)), duration - rampIn);
    }
    if (std::fabs(rampIn - intrinsic.rampIn) <= 1e-9) rampIn = intrinsic.rampIn;
    if (std::fabs(rampOut - intrinsic.rampOut) <= 1e-9) rampOut = intrinsic.rampOut;
    return {rampIn, rampOut};
}

ZoomFramingScales::TrailingZoom ZoomFramingScales::endingTrailingZoom(std::vector<ZoomSegment> segments,
                                                                      double lastAction, double inactivity,
                                                                      double zoomOutDuration,
                                                                      double videoDuration) {
    if (!finitePositive(videoDuration) || !std::isfinite(lastAction) || !(lastAction < videoDuration) ||
        !std::isfinite(inactivity) || inactivity < 0 || !std::isfinite(zoomOutDuration) ||
        zoomOutDuration < 0)
        return {std::move(segments), std::nullopt};
    if (segments.empty()) return {std::move(segments), std::nullopt};
    size_t last = 0;
    for (size_t i = 1; i < segments.size(); ++i)
        if (segments[i].end > segments[last].end) last = i;
    ZoomSegment& zoom = segments[last];
    const bool eligible = zoom.source == ZoomSegment::Source::automatic && zoom.scale > 1 &&
                          ZoomSegmentFields::rule(zoom) != "hold" &&
                          !(zoom.isFollowPath() && !zoom.pathOrigin) && zoom.start <= lastAction &&
                          zoom.end > videoDuration;
    if (!eligible) return {std::move(segments), std::nullopt};
    if (lastAction + inactivity <= videoDuration - zoomOutDuration)
        zoom.end = lastAction + inactivity + zoomOutDuration;
    else if (lastAction + trailingZoomMinimumHoldSeconds <= videoDuration - zoomOutDuration)
        zoom.end = videoDuration;
    else
        zoom.end = std::max(zoom.end, videoDuration + zoomOutDuration);  // the video ends zoomed in
    return {std::move(segments), lastAction};
}

}  // namespace doziv
