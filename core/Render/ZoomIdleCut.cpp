#include "Render/ZoomIdleCut.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace doziv::ZoomIdleCut {

using EventType = ZoomTimelineEvent::EventType;

std::vector<double> activityTimes(const std::vector<ZoomTimelineEvent>& events) {
    std::vector<const ZoomTimelineEvent*> sorted;
    sorted.reserve(events.size());
    for (const auto& event : events) sorted.push_back(&event);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->t < b->t; });

    std::vector<double> times;
    std::optional<std::pair<double, double>> reference;
    for (const auto* event : sorted) {
        switch (event->type) {
            case EventType::click:
            case EventType::keystroke:
            case EventType::holdStart:
            case EventType::holdEnd:
                times.push_back(event->t);
                break;
            case EventType::pathSample:
            case EventType::cursorSample:
            case EventType::autoPathSample: {
                if (!event->x || !event->y) break;
                if (!reference) {
                    reference = std::pair(*event->x, *event->y);
                    break;
                }
                if (std::hypot(*event->x - reference->first, *event->y - reference->second) >=
                    cursorIdleDistance) {
                    times.push_back(event->t);
                    reference = std::pair(*event->x, *event->y);
                }
                break;
            }
            default:
                break;
        }
    }
    return times;
}

Spans inputIdleSpans(const std::vector<ZoomTimelineEvent>& events, double duration) {
    if (duration <= 0) return {};
    std::vector<double> boundaries = activityTimes(events);
    boundaries.push_back(0);
    boundaries.push_back(duration);
    std::sort(boundaries.begin(), boundaries.end());
    Spans idle;
    for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const double a = boundaries[i], b = boundaries[i + 1];
        if (b - a >= minInputIdleGap && (b - edgePadding) - (a + edgePadding) >= minCutDuration)
            idle.push_back({a + edgePadding, b - edgePadding});
    }
    return idle;
}

Spans mergeClampedSpans(const Spans& spans, double duration) {
    Spans clamped;
    for (const auto& s : spans) {
        const Span c{std::max(s.lower, 0.0), std::min(s.upper, duration)};
        if (c.lower < c.upper) clamped.push_back(c);
    }
    std::stable_sort(clamped.begin(), clamped.end(),
                     [](const Span& a, const Span& b) { return a.lower < b.lower; });
    Spans merged;
    for (const auto& s : clamped) {
        if (!merged.empty() && s.lower <= merged.back().upper)
            merged.back().upper = std::max(merged.back().upper, s.upper);
        else
            merged.push_back(s);
    }
    return merged;
}

Spans normalized(const Spans& spans, double duration) {
    Spans result;
    for (const auto& s : mergeClampedSpans(spans, duration))
        if (s.length() >= minCutDuration) result.push_back(s);
    return result;
}

Spans intersecting(const Spans& a, const Spans& b) {
    Spans result;
    for (const auto& x : a)
        for (const auto& y : b) {
            const Span s{std::max(x.lower, y.lower), std::min(x.upper, y.upper)};
            if (s.lower < s.upper) result.push_back(s);
        }
    return result;
}

Spans subtracting(const Spans& protectedSpans, const Spans& from) {
    Spans current = from;
    for (const auto& p : protectedSpans) {
        Spans next;
        for (const auto& s : current) {
            if (p.lower >= s.upper || p.upper <= s.lower) {
                next.push_back(s);
                continue;
            }
            if (p.lower > s.lower) next.push_back({s.lower, p.lower});
            if (p.upper < s.upper) next.push_back({p.upper, s.upper});
        }
        current = std::move(next);
    }
    Spans result;
    for (const auto& s : current)
        if (s.upper > s.lower) result.push_back(s);
    return result;
}

Spans speechSafetyInset(const Spans& silentSpans) {
    Spans result;
    for (const auto& s : silentSpans) {
        const Span inset{s.lower + silenceLeadInMargin, s.upper - silenceTailOutMargin};
        if (inset.lower < inset.upper) result.push_back(inset);
    }
    return result;
}

Spans speechProtectionSpans(const Spans& speech, double duration, double paddingBefore, double paddingAfter) {
    Spans padded;
    for (const auto& s : speech) {
        const Span p{std::max(s.lower - paddingBefore, 0.0), std::min(s.upper + paddingAfter, duration)};
        if (p.lower < p.upper) padded.push_back(p);
    }
    if (padded.empty()) return padded;
    return mergeClampedSpans(padded, duration);
}

Spans plan(const std::vector<ZoomTimelineEvent>& events, double duration, const Spans& silentSpans,
           const std::vector<ZoomSegment>& segments, const Spans& protectedSpeech) {
    const Spans idle = inputIdleSpans(events, duration);
    if (idle.empty()) return {};
    const Spans silent = speechSafetyInset(normalized(silentSpans, duration));
    const Spans candidates = intersecting(idle, silent);
    Spans protectedSpans;
    for (const auto& segment : enabledOnly(segments)) {
        // A segment stored back to front still protects the time it covers.
        protectedSpans.push_back(
            {std::min(segment.start, segment.end), std::max(segment.start, segment.end)});
    }
    protectedSpans.insert(protectedSpans.end(), protectedSpeech.begin(), protectedSpeech.end());
    return normalized(subtracting(protectedSpans, candidates), duration);
}

double remappedTime(double time, const Spans& cuts) {
    double removed = 0;
    for (const auto& cut : cuts) {
        if (cut.upper <= time)
            removed += cut.length();
        else if (cut.lower < time)
            removed += time - cut.lower;
    }
    return time - removed;
}

std::vector<ZoomSegment> remappedSegments(const std::vector<ZoomSegment>& segments, const Spans& cuts) {
    std::vector<ZoomSegment> result;
    for (const auto& segment : segments) {
        ZoomSegment moved = segment;
        moved.start = remappedTime(segment.start, cuts);
        moved.end = remappedTime(segment.end, cuts);
        if (moved.end - moved.start <= 0.25) continue;
        if (moved.centerKeyframes)
            for (auto& keyframe : *moved.centerKeyframes) keyframe.t = remappedTime(keyframe.t, cuts);
        result.push_back(std::move(moved));
    }
    return result;
}

}  // namespace doziv::ZoomIdleCut
