#include "Composition/ZoomOverlayTimelineRemap.h"

#include "Composition/ZoomCutIndex.h"
#include "Composition/ZoomSpeedIndex.h"
#include "ZoomTimeline/ZoomSegment.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

namespace doziv {

namespace {

using Event = ZoomTimelineEvent;
using Type = ZoomTimelineEvent::EventType;
constexpr double infinity = std::numeric_limits<double>::infinity();

bool isClickType(Type type) {
    return type == Type::click || type == Type::cursorClick || type == Type::cursorRightClick ||
           type == Type::rightClick;
}

bool isPointerType(Type type) {
    return isClickType(type) || type == Type::keystroke;
}

bool hasFinitePosition(const Event& event) {
    return event.x && event.y && std::isfinite(*event.x) && std::isfinite(*event.y);
}

// The cursor samples of a timeline with the lookups the re-drawn cursor needs: position, visibility
// and animation time at any moment, each by binary search over the samples that carry that value.
class CursorSamples {
public:
    explicit CursorSamples(std::vector<Event> samples) : samples_(std::move(samples)) {
        for (const auto& sample : samples_) {
            if (hasFinitePosition(sample)) valid_.push_back(&sample);
            if (sample.cursorVisible) visibility_.push_back(&sample);
            if (sample.cursorAnimationTime) animated_.push_back(&sample);
            if (sample.shape) shapes_.push_back(&sample);
        }
    }

    const std::vector<Event>& all() const { return samples_; }
    bool carriesVisibility() const { return !visibility_.empty(); }
    bool carriesAnimation() const { return !animated_.empty(); }

    // Visible when no sample says otherwise; else the latest sample saying so at or before (right
    // side) or strictly before (left side) the time decides, and none means hidden.
    bool isVisible(double time, bool rightSide) const {
        if (visibility_.empty()) return true;
        const auto found = rightSide ? lastAtOrBefore(visibility_, time) : lastBefore(visibility_, time);
        return found ? *(*found)->cursorVisible : false;
    }

    std::optional<ZoomPoint> interpolatedPoint(double time) const {
        if (!std::isfinite(time) || valid_.empty() || !isVisible(time, true)) return std::nullopt;
        const auto after = firstAfter(valid_, time);
        if (after == 0) return ZoomPoint{*valid_.front()->x, *valid_.front()->y};
        if (after == valid_.size()) return ZoomPoint{*valid_.back()->x, *valid_.back()->y};
        const Event& a = *valid_[after - 1];
        const Event& b = *valid_[after];
        if (a.t == time || b.t <= a.t) return ZoomPoint{*a.x, *a.y};
        const double f = (time - a.t) / (b.t - a.t);
        return ZoomPoint{*a.x + (*b.x - *a.x) * f, *a.y + (*b.y - *a.y) * f};
    }

    double animationTime(double time) const {
        const auto after = firstAfter(animated_, time);
        if (after == 0) return *animated_.front()->cursorAnimationTime;
        if (after == animated_.size()) return *animated_.back()->cursorAnimationTime;
        const Event& a = *animated_[after - 1];
        const Event& b = *animated_[after];
        if (b.t <= a.t) return *a.cursorAnimationTime;
        const double f = (time - a.t) / (b.t - a.t);
        return *a.cursorAnimationTime + (*b.cursorAnimationTime - *a.cursorAnimationTime) * f;
    }

    std::optional<ZoomCursorShape> shape(double time, bool inclusive) const {
        const auto found = inclusive ? lastAtOrBefore(shapes_, time) : lastBefore(shapes_, time);
        if (!found) return std::nullopt;
        return (*found)->shape;
    }

    // The knot flag of a valid sample exactly at the time; a knot made elsewhere is synthesized.
    bool knotFlag(double time) const {
        const auto found = lastAtOrBefore(valid_, time);
        if (found && (*found)->t == time) {
            // The first valid sample at that time stands for it.
            auto first =
                static_cast<size_t>(std::lower_bound(valid_.begin(), valid_.end(), time,
                                                     [](const Event* e, double t) { return e->t < t; }) -
                                    valid_.begin());
            return valid_[first]->isCursorInterpolationKnot;
        }
        return true;
    }

private:
    using List = std::vector<const Event*>;
    static size_t firstAfter(const List& list, double time) {
        return static_cast<size_t>(std::upper_bound(list.begin(), list.end(), time,
                                                    [](double t, const Event* e) { return t < e->t; }) -
                                   list.begin());
    }
    static std::optional<const Event*> lastAtOrBefore(const List& list, double time) {
        const size_t after = firstAfter(list, time);
        if (after == 0) return std::nullopt;
        return list[after - 1];
    }
    static std::optional<const Event*> lastBefore(const List& list, double time) {
        const auto at =
            static_cast<size_t>(std::lower_bound(list.begin(), list.end(), time,
                                                 [](const Event* e, double t) { return e->t < t; }) -
                                list.begin());
        if (at == 0) return std::nullopt;
        return list[at - 1];
    }

    std::vector<Event> samples_;
    List valid_;
    List visibility_;
    List animated_;
    List shapes_;
};

Event makeKnot(double t) {
    Event knot;
    knot.t = t;
    knot.type = Type::cursorSample;
    return knot;
}

std::vector<Event> sortedSamples(const std::vector<Event>& events, bool finiteOnly) {
    std::vector<Event> samples;
    for (const auto& event : events) {
        if (event.type == Type::cursorSample && (!finiteOnly || std::isfinite(event.t))) {
            samples.push_back(event);
        }
    }
    std::stable_sort(samples.begin(), samples.end(),
                     [](const Event& a, const Event& b) { return a.t < b.t; });
    return samples;
}

void stableSortByTime(std::vector<Event>& events) {
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.t < b.t; });
}

// A knot pinning the cursor at one side of a splice; nothing when the cursor has no place there and no
// sample says it is hidden.
std::optional<Event> spliceKnot(const CursorSamples& cursor, double at, double placedAt, bool rightSide,
                                const ZoomCursorRun& run) {
    const double probe = rightSide ? at : std::nextafter(at, -infinity);
    const bool visible = cursor.isVisible(at, rightSide);
    const auto point = cursor.interpolatedPoint(probe);
    if (!point && (visible || !cursor.carriesVisibility())) return std::nullopt;
    Event knot = makeKnot(placedAt);
    if (point && visible) {
        knot.x = point->x;
        knot.y = point->y;
    }
    knot.shape = cursor.shape(at, rightSide).value_or(ZoomCursorShape::arrow);
    if (cursor.carriesVisibility()) knot.cursorVisible = visible;
    if (cursor.carriesAnimation()) knot.cursorAnimationTime = cursor.animationTime(probe);
    knot.cursorRun = run;
    knot.isCursorInterpolationKnot = cursor.knotFlag(at);
    return knot;
}

}  // namespace

ZoomTimelineInfo ZoomOverlayTimelineRemap::acrossCuts(const ZoomTimelineInfo& timeline,
                                                      const std::vector<Range>& cuts) {
    const ZoomCutIndex index(cuts);
    ZoomTimelineInfo result = timeline;
    std::vector<Event> events;
    events.reserve(timeline.events.size());

    // Events: pointer events inside a cut are not drawn; the rest collapse onto the splice point.
    for (const auto& event : timeline.events) {
        if (event.type == Type::cursorSample) continue;
        // The first cut that ends after the time is the only one that can hold it.
        const auto holder = std::upper_bound(cuts.begin(), cuts.end(), event.t,
                                             [](double t, const Range& cut) { return t < cut.second; });
        if (isPointerType(event.type) && holder != cuts.end() && holder->first < event.t &&
            event.t < holder->second) {
            continue;
        }
        Event copy = event;
        copy.t = index.map(event.t);
        if (isClickType(event.type)) {
            // The kept run the click belongs to, in spliced time.
            const auto endedBefore = std::upper_bound(
                cuts.begin(), cuts.end(), event.t, [](double t, const Range& cut) { return t < cut.second; });
            const auto startsAfter = std::lower_bound(
                cuts.begin(), cuts.end(), event.t, [](const Range& cut, double t) { return cut.first < t; });
            const double runStart =
                endedBefore == cuts.begin() ? -infinity : index.map(std::prev(endedBefore)->second);
            const double runEnd = startsAfter == cuts.end() ? infinity : index.map(startsAfter->first);
            copy.cursorRun = ZoomCursorRun{runStart, runEnd, false};
        }
        events.push_back(std::move(copy));
    }

    const CursorSamples cursor(sortedSamples(timeline.events, true));
    const auto& samples = cursor.all();
    if (!samples.empty()) {
        const Range trace =
            timeline.cursorTraceTimeRange.value_or(Range{samples.front().t, samples.back().t});
        result.cursorTraceTimeRange = Range{index.map(trace.first), index.map(trace.second)};

        // One forward pass over the samples across the kept runs.
        size_t next = 0;
        for (size_t run = 0; run <= cuts.size(); ++run) {
            const double a = run == 0 ? -infinity : cuts[run - 1].second;
            const double b = run == cuts.size() ? infinity : cuts[run].first;
            const double removed = index.removedBefore(run);
            if (!(a < b)) continue;
            const ZoomCursorRun spliced{a - removed, b - removed, false};
            if (std::isfinite(a)) {
                if (auto knot = spliceKnot(cursor, a, a - removed, true, spliced)) events.push_back(*knot);
            }
            while (next < samples.size() && samples[next].t < a) ++next;  // inside the cut before
            bool skippedAtStart = false;
            for (; next < samples.size() && samples[next].t < b; ++next) {
                Event copy = samples[next];
                if (copy.t == a) {
                    if (!skippedAtStart) {
                        skippedAtStart = true;  // the start knot stands for it
                        continue;
                    }
                    copy.shape.reset();
                }
                copy.t -= removed;
                if (!hasFinitePosition(copy)) {
                    copy.x.reset();
                    copy.y.reset();
                }
                copy.cursorRun = spliced;
                events.push_back(std::move(copy));
            }
            if (std::isfinite(b)) {
                if (auto knot = spliceKnot(cursor, b, b - removed, false, spliced)) events.push_back(*knot);
            }
        }
    }
    stableSortByTime(events);
    result.events = std::move(events);
    return result;
}

ZoomTimelineInfo ZoomOverlayTimelineRemap::throughSpeedRegions(const ZoomTimelineInfo& timeline,
                                                               const std::vector<ZoomSpeedRegion>& regions) {
    const ZoomSpeedIndex index(regions);
    ZoomTimelineInfo result = timeline;
    std::vector<Event> events = timeline.events;
    const CursorSamples cursor(sortedSamples(timeline.events, false));
    const auto& samples = cursor.all();
    if (!samples.empty()) {
        const Range trace =
            timeline.cursorTraceTimeRange.value_or(Range{samples.front().t, samples.back().t});
        result.cursorTraceTimeRange = Range{index.map(trace.first), index.map(trace.second)};
        std::vector<double> boundaries;
        for (const auto& region : regions) {
            boundaries.push_back(region.start);
            boundaries.push_back(region.end);
        }
        std::sort(boundaries.begin(), boundaries.end());
        boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());
        for (const double q : boundaries) {
            if (!(samples.front().t < q && q < samples.back().t)) continue;
            const auto at = std::lower_bound(samples.begin(), samples.end(), q,
                                             [](const Event& e, double t) { return e.t < t; });
            const bool onSample = at != samples.end() && at->t == q;
            if (onSample) continue;
            const auto point = cursor.interpolatedPoint(q);
            if (!point) continue;
            Event knot = makeKnot(q);
            knot.x = point->x;
            knot.y = point->y;
            if (cursor.carriesVisibility()) knot.cursorVisible = true;
            if (cursor.carriesAnimation()) knot.cursorAnimationTime = cursor.animationTime(q);
            const auto slice = ZoomCursorRun::samples(q, std::span<const Event>(samples));
            if (!slice.empty()) knot.cursorRun = slice.front().cursorRun;
            knot.isCursorInterpolationKnot = true;
            events.push_back(std::move(knot));
        }
    }
    stableSortByTime(events);
    for (auto& event : events) {
        event.t = index.map(event.t);
        if (event.cursorRun) {
            event.cursorRun->start = index.map(event.cursorRun->start);
            event.cursorRun->end = index.map(event.cursorRun->end);
            event.cursorRun->isPresenceRun = false;
        }
    }
    result.events = std::move(events);
    return result;
}

}  // namespace doziv
