#include "AutoZoom/ZoomFollowFramingPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace doziv {

namespace {

using Type = ZoomTimelineEvent::EventType;

bool finiteValue(const std::optional<double>& value) {
    return value && std::isfinite(*value);
}

double finiteOrZero(const std::optional<double>& value) {
    return finiteValue(value) ? *value : 0;
}

Point homeOf(const Rect& masterRect, Size cropSize) {
    return ZoomFollowFramingPlanner::clampToRails({masterRect.midX(), masterRect.midY()}, masterRect,
                                                  cropSize);
}

double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool overlaps(double a0, double a1, double b0, double b1) {
    return a0 <= b1 && b0 <= a1;
}

}  // namespace

std::optional<std::vector<ZoomPathKeyframe>> ZoomFollowFramingPlanner::plan(
    const std::vector<ZoomTimelineEvent>& events, double durationSeconds, const Rect& masterRect,
    Size cropSize) {
    if (!std::isfinite(durationSeconds) || !(durationSeconds > 0)) return std::nullopt;
    if (!(masterRect.width() > 1) || !(masterRect.height() > 1)) return std::nullopt;
    if (!std::isfinite(cropSize.width) || !std::isfinite(cropSize.height) || !(cropSize.width > 1) ||
        !(cropSize.height > 1))
        return std::nullopt;
    const double slackX = masterRect.width() - std::min(masterRect.width(), cropSize.width);
    const double slackY = masterRect.height() - std::min(masterRect.height(), cropSize.height);
    if (!(slackX > 1) && !(slackY > 1)) return std::nullopt;

    std::vector<ZoomTimelineEvent> sorted;
    for (const auto& event : events)
        if (std::isfinite(event.t) && event.t >= 0 && event.t <= durationSeconds) sorted.push_back(event);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.t < b.t; });

    const auto merged = mergeAnchors(extractAnchors(sorted, masterRect, cropSize), cropSize);
    if (merged.size() < static_cast<size_t>(minimumAnchors)) return std::nullopt;
    return synthesizePath(merged, durationSeconds, masterRect, cropSize);
}

std::vector<ZoomFollowFramingPlanner::Anchor> ZoomFollowFramingPlanner::extractAnchors(
    const std::vector<ZoomTimelineEvent>& sortedEvents, const Rect& masterRect, Size cropSize) {
    std::vector<Anchor> anchors;
    std::vector<ScrollRun> scrollRuns;
    double lastClick = std::numeric_limits<double>::lowest();
    std::optional<ScrollRun> openRun;
    auto add = [&](double t, Point point) {
        anchors.push_back({t, t, clampToRails(point, masterRect, cropSize), true});
    };

    for (const auto& event : sortedEvents) {
        switch (event.type) {
            case Type::click:
            case Type::rightClick:
            case Type::dragEnd:
                if (!finiteValue(event.x) || !finiteValue(event.y)) break;
                if (event.t - lastClick < clickDebounceSeconds) {
                    if (!anchors.empty()) anchors.back().holdEnd = event.t;
                } else {
                    add(event.t, {*event.x, *event.y});
                }
                lastClick = event.t;
                break;
            case Type::focusRegion:
            case Type::menuRegion:
                if (!finiteValue(event.x) || !finiteValue(event.y)) break;
                add(event.t, {*event.x + finiteOrZero(event.w) / 2, *event.y + finiteOrZero(event.h) / 2});
                break;
            case Type::appSwitch:
                if (finiteValue(event.x) && finiteValue(event.y) && finiteValue(event.w) &&
                    finiteValue(event.h) && *event.w > 0 && *event.h > 0)
                    add(event.t, {*event.x + *event.w / 2, *event.y + *event.h / 2});
                else
                    add(event.t, {masterRect.midX(), masterRect.midY()});
                break;
            case Type::scroll:
                if (!openRun) {
                    openRun = ScrollRun{event.t, event.t};
                } else if (event.t - openRun->second <= scrollRunGapBreakSeconds) {
                    openRun->second = event.t;
                } else {
                    scrollRuns.push_back(*openRun);
                    openRun = ScrollRun{event.t, event.t};
                }
                break;
            default:
                break;
        }
    }
    if (openRun) scrollRuns.push_back(*openRun);

    const auto weak = dwellAnchors(sortedEvents, masterRect, cropSize, anchors, scrollRuns);
    anchors.insert(anchors.end(), weak.begin(), weak.end());
    std::stable_sort(anchors.begin(), anchors.end(),
                     [](const Anchor& a, const Anchor& b) { return a.time < b.time; });
    return anchors;
}

std::vector<ZoomFollowFramingPlanner::Anchor> ZoomFollowFramingPlanner::dwellAnchors(
    const std::vector<ZoomTimelineEvent>& events, const Rect& masterRect, Size cropSize,
    const std::vector<Anchor>& strongAnchors, const std::vector<ScrollRun>& scrollRuns) {
    std::vector<const ZoomTimelineEvent*> samples;
    for (const auto& event : events)
        if (event.type == Type::cursorSample && finiteValue(event.x) && finiteValue(event.y))
            samples.push_back(&event);
    std::vector<Anchor> anchors;
    if (samples.size() < 2) return anchors;

    auto consider = [&](size_t first, size_t last) {
        const double begin = samples[first]->t;
        const double end = samples[last]->t;
        if (!(end - begin >= dwellMinimumSeconds)) return;
        const double middle = (begin + end) / 2;
        for (const auto& strong : strongAnchors) {
            if (std::fabs(strong.time - middle) <= weakAnchorSuppressionSeconds) return;
            if (overlaps(strong.time, std::max(strong.time, strong.holdEnd), begin, end)) return;
        }
        for (const auto& run : scrollRuns)
            if (overlaps(run.first, run.second, begin, end)) return;
        double sumX = 0, sumY = 0;
        for (size_t i = first; i <= last; ++i) {
            sumX += *samples[i]->x;
            sumY += *samples[i]->y;
        }
        const double count = static_cast<double>(last - first + 1);
        anchors.push_back(
            {begin, end, clampToRails({sumX / count, sumY / count}, masterRect, cropSize), false});
    };

    size_t head = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        const double dx = *samples[i]->x - *samples[head]->x;
        const double dy = *samples[i]->y - *samples[head]->y;
        if (std::hypot(dx, dy) > dwellClusterRadiusPixels) {
            consider(head, i - 1);
            head = i;
        }
    }
    consider(head, samples.size() - 1);
    return anchors;
}

std::vector<ZoomFollowFramingPlanner::Anchor> ZoomFollowFramingPlanner::mergeAnchors(
    const std::vector<Anchor>& anchors, Size cropSize) {
    std::vector<Anchor> merged;
    for (const Anchor& anchor : anchors) {
        if (!merged.empty()) {
            Anchor& last = merged.back();
            if (std::fabs(anchor.point.x - last.point.x) <= mergeRadiusCropFraction * cropSize.width &&
                std::fabs(anchor.point.y - last.point.y) <= mergeRadiusCropFraction * cropSize.height) {
                last.holdEnd = std::max(last.holdEnd, anchor.holdEnd);
                last.isStrong = last.isStrong || anchor.isStrong;
                continue;
            }
        }
        merged.push_back(anchor);
    }
    return merged;
}

std::vector<ZoomPathKeyframe> ZoomFollowFramingPlanner::synthesizePath(const std::vector<Anchor>& anchors,
                                                                       double durationSeconds,
                                                                       const Rect& masterRect,
                                                                       Size cropSize) {
    std::vector<ZoomPathKeyframe> knots;
    if (anchors.empty()) return knots;
    const double maxSpeed =
        std::max(std::min(masterRect.width(), cropSize.width), 1.0) * maxPanSpeedCropWidthsPerSecond;
    auto transition = [&](double d) {
        return std::clamp(d / maxSpeed, minTransitionSeconds, maxTransitionSeconds);
    };
    auto appendKnot = [&](double t, Point p) {
        const double clamped = std::clamp(t, 0.0, durationSeconds);
        if (!knots.empty() && !(clamped > knots.back().t)) return;
        knots.push_back({clamped, p.x, p.y});
    };
    const Point home = homeOf(masterRect, cropSize);

    Point current = anchors.front().point;
    appendKnot(0, current);
    double holdUntil = std::max(anchors.front().holdEnd, 0.0);
    double previousTime = std::max(anchors.front().time, 0.0);
    for (size_t i = 1; i < anchors.size(); ++i) {
        const Anchor& anchor = anchors[i];
        if (anchor.time - holdUntil > transition(distance(anchor.point, home)) + 12.5 && !(current == home)) {
            appendKnot(holdUntil + idleHomeSeconds, current);
            appendKnot(holdUntil + idleHomeSeconds + idleHomeTransitionSeconds, home);
            current = home;
        }
        const double move = transition(distance(anchor.point, current));
        const double lastKnot = knots.empty() ? 0 : knots.back().t;
        const double departure =
            std::max({anchor.time - move, lastKnot, std::min(anchor.time, previousTime)});
        appendKnot(departure, current);
        const double arrival = std::max(anchor.time, departure + move);
        appendKnot(arrival, anchor.point);
        holdUntil = std::max(arrival, anchor.holdEnd);
        previousTime = anchor.time;
        current = anchor.point;
    }
    if (durationSeconds - holdUntil > 12 && !(current == home)) {
        appendKnot(holdUntil + idleHomeSeconds, current);
        appendKnot(holdUntil + idleHomeSeconds + idleHomeTransitionSeconds, home);
    }
    return knots;
}

Point ZoomFollowFramingPlanner::clampToRails(Point point, const Rect& masterRect, Size cropSize) {
    const double w = std::min(masterRect.width(), cropSize.width);
    const double h = std::min(masterRect.height(), cropSize.height);
    const double lowX = masterRect.minX() + w / 2, highX = masterRect.maxX() - w / 2;
    const double lowY = masterRect.minY() + h / 2, highY = masterRect.maxY() - h / 2;
    return {lowX < highX ? std::clamp(point.x, lowX, highX) : masterRect.midX(),
            lowY < highY ? std::clamp(point.y, lowY, highY) : masterRect.midY()};
}

std::optional<Point> ZoomFollowFramingPlanner::center(double t,
                                                      const std::vector<ZoomPathKeyframe>& keyframes,
                                                      bool reduceMotion) {
    if (keyframes.empty()) return std::nullopt;
    if (t <= keyframes.front().t) return Point{keyframes.front().x, keyframes.front().y};
    if (t >= keyframes.back().t) return Point{keyframes.back().x, keyframes.back().y};
    const auto found = std::lower_bound(keyframes.begin() + 1, keyframes.end() - 1, t,
                                        [](const ZoomPathKeyframe& k, double time) { return k.t < time; });
    const size_t k = static_cast<size_t>(found - keyframes.begin());
    const ZoomPathKeyframe& p0 = keyframes[k - 1];
    const ZoomPathKeyframe& p1 = keyframes[k];
    if (reduceMotion) return Point{p0.x, p0.y};
    const double d = p1.t - p0.t;
    if (d <= 0) return Point{p1.x, p1.y};
    const double s = (t - p0.t) / d;
    const double s2 = s * s, s3 = s2 * s;
    constexpr double epsilon = std::numeric_limits<double>::epsilon();
    const ZoomPathKeyframe* previous = k >= 2 ? &keyframes[k - 2] : nullptr;
    const ZoomPathKeyframe* next = k + 1 < keyframes.size() ? &keyframes[k + 1] : nullptr;
    auto axis = [&](double ZoomPathKeyframe::*member) {
        const double secant = (p1.*member - p0.*member) / d;
        const double before =
            previous ? (p0.*member - previous->*member) / std::max(p0.t - previous->t, epsilon) : secant;
        const double after = next ? (next->*member - p1.*member) / std::max(next->t - p1.t, epsilon) : secant;
        const double m0 = secant * before > 0 ? 2 * secant * before / (secant + before) : 0;
        const double m1 = secant * after > 0 ? 2 * secant * after / (secant + after) : 0;
        return p0.*member * (2 * s3 - 3 * s2 + 1) + d * m0 * (s3 - 2 * s2 + s) +
               p1.*member * (3 * s2 - 2 * s3) + d * m1 * (s3 - s2);
    };
    return Point{axis(&ZoomPathKeyframe::x), axis(&ZoomPathKeyframe::y)};
}

}  // namespace doziv
