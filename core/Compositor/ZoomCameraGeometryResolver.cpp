#include "Compositor/ZoomCameraGeometryResolver.h"

#include "Composition/CameraEventOrder.h"

#include <algorithm>
#include <cmath>

namespace doziv::ZoomCameraGeometryResolver {
namespace {

constexpr double kSceneTransitionDuration = 0.8;

// A placement or an explicit hide: the events that decide where the bubble is.
bool isAnchor(const ZoomCameraEvent& event) {
    return event.isGeometry() || event.isHidden();
}
constexpr double kHiddenScale = 0.85;
constexpr double kSceneHiddenScale = 0.7;

Rect scaledAboutCentre(const Rect& r, double s) {
    const double w = r.size.width * s, h = r.size.height * s;
    return Rect(r.origin.x + (r.size.width - w) / 2, r.origin.y + (r.size.height - h) / 2, w, h);
}

std::optional<Rect> bubbleRectSorted(double time, const std::vector<ZoomCameraEvent>& events) {
    if (events.empty()) return std::nullopt;
    const auto anchorIndex = latestPositionedIndex(time, events);
    if (!anchorIndex) {
        for (const auto& event : events) {
            if (!isAnchor(event)) continue;
            return event.rect();  // a hide without coordinates gives none
        }
        return std::nullopt;
    }
    const auto& anchor = events[*anchorIndex];
    const auto r0 = anchor.rect();
    if (!r0) return std::nullopt;
    const ZoomCameraEvent* next = nullptr;
    for (size_t i = *anchorIndex + 1; i < events.size(); ++i) {
        if (events[i].isGeometry()) {
            next = &events[i];
            break;
        }
        if (events[i].isHidden()) return r0;
    }
    if (!next || next->isDiscretePlacement || next->t <= anchor.t || next->t - anchor.t > interpolationMaxGap)
        return r0;
    const double gap = next->t - anchor.t;
    double p = (time - anchor.t) / gap;
    if (p <= 0)
        p = 0;
    else if (p > 1)
        p = 1;
    else if (gap >= isolatedMoveEasingMinGap)
        p = easeInOut(p);
    const Rect r1 = *next->rect();
    return Rect(r0->origin.x + (r1.origin.x - r0->origin.x) * p,
                r0->origin.y + (r1.origin.y - r0->origin.y) * p,
                r0->size.width + p * (r1.size.width - r0->size.width),
                r0->size.height + p * (r1.size.height - r0->size.height));
}

std::optional<ZoomCameraBubblePresentation> presentationSorted(double time,
                                                               const std::vector<ZoomCameraEvent>& events,
                                                               bool reduceMotion) {
    if (events.empty()) return std::nullopt;
    const auto anchorIndex = latestPositionedIndex(time, events);
    if (reduceMotion || !anchorIndex) {
        const auto r = bubbleRectSorted(time, events);
        if (!r) return std::nullopt;
        return ZoomCameraBubblePresentation{*r, 1};
    }
    const auto& anchor = events[*anchorIndex];
    if (!anchor.isGeometry()) {
        // Hide transition from the last placement before the hide.
        std::optional<Rect> placed;
        for (size_t i = *anchorIndex; i-- > 0;)
            if (events[i].isGeometry()) {
                placed = events[i].rect();
                break;
            }
        if (!placed) return std::nullopt;
        const bool scene = anchor.sceneTransition.value_or(false);
        double duration = scene ? kSceneTransitionDuration : showHideTransitionDuration;
        if (anchor.preparedVisibilityDuration && std::isfinite(*anchor.preparedVisibilityDuration)) {
            if (*anchor.preparedVisibilityDuration < 0) return std::nullopt;
            duration = std::min(duration, *anchor.preparedVisibilityDuration);
            if (duration <= 0) return std::nullopt;
        }
        const double p = (time - anchor.t) / duration;
        if (p >= 1) return std::nullopt;
        const double q = scene ? cinematicZoomOut(std::max(p, 0.0)) : easeInOut(p);
        const double m = scene ? kSceneHiddenScale : kHiddenScale;
        return ZoomCameraBubblePresentation{scaledAboutCentre(*placed, 1 - (1 - m) * q), 1 - q};
    }
    const auto r = bubbleRectSorted(time, events);
    if (!r) return std::nullopt;
    const auto startIndex = visibleRunStart(*anchorIndex, events);
    if (!startIndex) return ZoomCameraBubblePresentation{*r, 1};
    const auto& start = events[*startIndex];
    const bool scene = start.sceneTransition.value_or(false);
    double duration = scene ? kSceneTransitionDuration : showHideTransitionDuration;
    const double m = scene ? kSceneHiddenScale : kHiddenScale;
    if (start.preparedVisibilityDuration && std::isfinite(*start.preparedVisibilityDuration)) {
        if (*start.preparedVisibilityDuration < 0 ||
            std::min(duration, *start.preparedVisibilityDuration) <= 0)
            return ZoomCameraBubblePresentation{*r, 1};
        duration = std::min(duration, *start.preparedVisibilityDuration);
    }
    const double p = (time - start.t) / duration;
    if (p >= 1) return ZoomCameraBubblePresentation{*r, 1};
    const double q = scene ? cinematicZoomOut(std::max(p, 0.0)) : easeInOut(p);
    return ZoomCameraBubblePresentation{scaledAboutCentre(*r, m + (1 - m) * q), q};
}

// Runs `body` on the events in time order, sorting a copy only when the caller's list is out of order.
template <class Body>
auto withSortedEvents(const ZoomCameraTimeline& timeline, Body body) {
    if (CameraEventOrder::isSortedByTime(timeline.events)) return body(timeline.events);
    return body(CameraEventOrder::sortedByTime(timeline.events));
}

}  // namespace

double easeInOut(double p) {
    if (p <= 0) return 0;
    if (p > 1) return 1;
    if (p < 0.5) return 2 * p * p;
    return 1 - (2 - 2 * p) * (2 - 2 * p) / 2;
}

double cinematicZoomOut(double p) {
    const double a = std::clamp(p, 0.0, 1.0);
    return (1 - a) * a * a * 0.09081075994208714 + (1 - std::exp(-6 * a) * (6 * a + 1)) / 0.9826487347633355;
}

std::optional<size_t> latestPositionedIndex(double time, const std::vector<ZoomCameraEvent>& events) {
    if (events.empty()) return std::nullopt;
    size_t lo = 0, hi = events.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (time >= events[mid].t)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (size_t i = lo; i-- > 0;)
        if (isAnchor(events[i])) return i;
    return std::nullopt;
}

std::optional<size_t> visibleRunStart(size_t index, const std::vector<ZoomCameraEvent>& events) {
    std::optional<size_t> candidate;
    bool hideSeen = false;
    for (size_t i = 0; i <= index && i < events.size(); ++i) {
        if (events[i].isHidden()) {
            if (i == index) return std::nullopt;
            hideSeen = true;
            candidate.reset();
        } else if (!candidate && events[i].isGeometry()) {
            candidate = i;
        }
    }
    return hideSeen ? candidate : std::nullopt;
}

std::optional<Rect> bubbleRect(double time, const ZoomCameraTimeline& timeline) {
    return withSortedEvents(timeline, [&](const auto& events) { return bubbleRectSorted(time, events); });
}

std::optional<ZoomCameraBubblePresentation> bubblePresentation(double time,
                                                               const ZoomCameraTimeline& timeline,
                                                               bool reduceMotion) {
    return withSortedEvents(
        timeline, [&](const auto& events) { return presentationSorted(time, events, reduceMotion); });
}

bool mirrored(double time, const ZoomCameraTimeline& timeline) {
    bool value = timeline.mirrored;
    for (const auto& event : timeline.events) {
        if (!event.mirrored) continue;
        if (event.t > time) break;
        value = *event.mirrored;
    }
    return value;
}

}  // namespace doziv::ZoomCameraGeometryResolver
