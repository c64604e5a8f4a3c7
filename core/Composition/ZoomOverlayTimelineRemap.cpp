#include "Composition/ZoomOverlayTimelineRemap.h"

#include "Composition/ZoomCutIndex.h"
#include "Composition/ZoomSpeedIndex.h"
#include "ZoomTimeline/ZoomSegment.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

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
    // `samples`: the cursor samples sorted by time; they must outlive this object unchanged.
    explicit CursorSamples(std::vector<const Event*> samples) : samples_(std::move(samples)) {
        for (const Event* sample : samples_) {
            if (hasFinitePosition(*sample)) valid_.push_back(sample);
            if (sample->cursorVisible) visibility_.push_back(sample);
            if (sample->cursorAnimationTime) animated_.push_back(sample);
            if (sample->shape) shapes_.push_back(sample);
        }
    }

    const std::vector<const Event*>& all() const { return samples_; }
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

    List samples_;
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

std::vector<const Event*> sortedSamples(const std::vector<Event>& events, bool finiteOnly) {
    std::vector<const Event*> samples;
    for (const auto& event : events) {
        if (event.type == Type::cursorSample && (!finiteOnly || std::isfinite(event.t)))
            samples.push_back(&event);
    }
    const auto earlier = [](const Event* a, const Event* b) { return a->t < b->t; };
    if (!std::is_sorted(samples.begin(), samples.end(), earlier)) {
        std::stable_sort(samples.begin(), samples.end(), earlier);
    }
    return samples;
}

bool byTime(const Event& a, const Event& b) {
    return a.t < b.t;
}

// `first` then `second` in time order, ties keeping `first` before `second` and each list's own order:
// a merge when both are already in order (the usual case), a stable sort otherwise.
// `storage` lends its allocation to the result.
std::vector<Event> stableMerged(std::vector<Event> first, std::vector<Event> second,
                                std::vector<Event> storage = {}) {
    if (second.empty() && std::is_sorted(first.begin(), first.end(), byTime)) return first;
    std::vector<Event> merged = std::move(storage);
    merged.clear();
    merged.reserve(first.size() + second.size());
    if (std::is_sorted(first.begin(), first.end(), byTime) &&
        std::is_sorted(second.begin(), second.end(), byTime)) {
        std::merge(std::make_move_iterator(first.begin()), std::make_move_iterator(first.end()),
                   std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()),
                   std::back_inserter(merged), byTime);
        return merged;
    }
    std::move(first.begin(), first.end(), std::back_inserter(merged));
    std::move(second.begin(), second.end(), std::back_inserter(merged));
    std::stable_sort(merged.begin(), merged.end(), byTime);
    return merged;
}

// The timeline's other fields, without its events.
ZoomTimelineInfo withoutEvents(ZoomTimelineInfo&& timeline, std::vector<Event>& events) {
    events = std::move(timeline.events);
    timeline.events.clear();
    return std::move(timeline);
}

// The run of the cursor at a time: that of the latest sample at or before it (the first sample when
// none is); the samples of one run all carry the same run. With no run there, the first sample's.
std::optional<ZoomCursorRun> runAt(double time, const std::vector<const Event*>& samples) {
    const auto after = std::upper_bound(samples.begin(), samples.end(), time,
                                        [](double t, const Event* e) { return t < e->t; });
    const Event* latest = after == samples.begin() ? samples.front() : *std::prev(after);
    return latest->cursorRun ? latest->cursorRun : samples.front()->cursorRun;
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

ZoomTimelineInfo ZoomOverlayTimelineRemap::acrossCuts(ZoomTimelineInfo timeline,
                                                      const std::vector<Range>& cuts) {
    const ZoomCutIndex index(cuts);
    std::vector<Event> input;
    ZoomTimelineInfo result = withoutEvents(std::move(timeline), input);
    const CursorSamples cursor(sortedSamples(input, true));
    const auto& samples = cursor.all();

    // Knots first, while every sample is still in place to interpolate from.
    struct RunKnots {
        std::optional<Event> start;
        std::optional<Event> end;
    };
    std::vector<RunKnots> knots(cuts.size() + 1);
    if (!samples.empty()) {
        for (size_t run = 0; run <= cuts.size(); ++run) {
            const double a = run == 0 ? -infinity : cuts[run - 1].second;
            const double b = run == cuts.size() ? infinity : cuts[run].first;
            const double removed = index.removedBefore(run);
            if (!(a < b)) continue;
            const ZoomCursorRun spliced{a - removed, b - removed, false};
            if (std::isfinite(a)) knots[run].start = spliceKnot(cursor, a, a - removed, true, spliced);
            if (std::isfinite(b)) knots[run].end = spliceKnot(cursor, b, b - removed, false, spliced);
        }
        const Range trace =
            result.cursorTraceTimeRange.value_or(Range{samples.front()->t, samples.back()->t});
        result.cursorTraceTimeRange = Range{index.map(trace.first), index.map(trace.second)};
    }

    // The cursor path of every kept run, in one forward pass over the samples.
    std::vector<Event> path;
    path.reserve(samples.size() + 2 * cuts.size());
    size_t next = 0;
    for (size_t run = 0; run <= cuts.size() && !samples.empty(); ++run) {
        const double a = run == 0 ? -infinity : cuts[run - 1].second;
        const double b = run == cuts.size() ? infinity : cuts[run].first;
        const double removed = index.removedBefore(run);
        if (!(a < b)) continue;
        const ZoomCursorRun spliced{a - removed, b - removed, false};
        if (knots[run].start) path.push_back(std::move(*knots[run].start));
        while (next < samples.size() && samples[next]->t < a) ++next;  // inside the cut before
        bool skippedAtStart = false;
        for (; next < samples.size() && samples[next]->t < b; ++next) {
            if (samples[next]->t == a && !skippedAtStart) {
                skippedAtStart = true;  // the start knot stands for it
                continue;
            }
            Event copy = std::move(*const_cast<Event*>(samples[next]));
            if (copy.t == a) copy.shape.reset();
            copy.t -= removed;
            if (!hasFinitePosition(copy)) {
                copy.x.reset();
                copy.y.reset();
            }
            copy.cursorRun = spliced;
            path.push_back(std::move(copy));
        }
        if (knots[run].end) path.push_back(std::move(*knots[run].end));
    }

    // Events: pointer events inside a cut are not drawn; the rest collapse onto the splice point.
    std::vector<Event> events;
    events.reserve(input.size() - samples.size());
    for (auto& event : input) {
        if (event.type == Type::cursorSample) continue;
        // The first cut that ends after the time is the only one that can hold it.
        const auto holder = std::upper_bound(cuts.begin(), cuts.end(), event.t,
                                             [](double t, const Range& cut) { return t < cut.second; });
        if (isPointerType(event.type) && holder != cuts.end() && holder->first < event.t &&
            event.t < holder->second) {
            continue;
        }
        if (isClickType(event.type)) {
            // The kept run the click belongs to, in spliced time.
            const auto startsAfter = std::lower_bound(
                cuts.begin(), cuts.end(), event.t, [](const Range& cut, double t) { return cut.first < t; });
            const double runStart = holder == cuts.begin() ? -infinity : index.map(std::prev(holder)->second);
            const double runEnd = startsAfter == cuts.end() ? infinity : index.map(startsAfter->first);
            event.cursorRun = ZoomCursorRun{runStart, runEnd, false};
        }
        event.t = index.map(event.t);
        events.push_back(std::move(event));
    }
    result.events = stableMerged(std::move(events), std::move(path), std::move(input));
    return result;
}

ZoomTimelineInfo ZoomOverlayTimelineRemap::throughSpeedRegions(ZoomTimelineInfo timeline,
                                                               const std::vector<ZoomSpeedRegion>& regions) {
    const ZoomSpeedIndex index(regions);
    std::vector<Event> events;
    ZoomTimelineInfo result = withoutEvents(std::move(timeline), events);
    std::vector<Event> knots;
    {
        const CursorSamples cursor(sortedSamples(events, false));
        const auto& samples = cursor.all();
        if (!samples.empty()) {
            const Range trace =
                result.cursorTraceTimeRange.value_or(Range{samples.front()->t, samples.back()->t});
            result.cursorTraceTimeRange = Range{index.map(trace.first), index.map(trace.second)};
            std::vector<double> boundaries;
            for (const auto& region : regions) {
                boundaries.push_back(region.start);
                boundaries.push_back(region.end);
            }
            std::sort(boundaries.begin(), boundaries.end());
            boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());
            std::vector<Event> sorted;  // the run lookup reads a contiguous list
            for (const double q : boundaries) {
                if (!(samples.front()->t < q && q < samples.back()->t)) continue;
                const auto at = std::lower_bound(samples.begin(), samples.end(), q,
                                                 [](const Event* e, double t) { return e->t < t; });
                if (at != samples.end() && (*at)->t == q) continue;
                const auto point = cursor.interpolatedPoint(q);
                if (!point) continue;
                Event knot = makeKnot(q);
                knot.x = point->x;
                knot.y = point->y;
                if (cursor.carriesVisibility()) knot.cursorVisible = true;
                if (cursor.carriesAnimation()) knot.cursorAnimationTime = cursor.animationTime(q);
                knot.cursorRun = runAt(q, samples);
                knot.isCursorInterpolationKnot = true;
                knots.push_back(std::move(knot));
            }
        }
    }
    events = stableMerged(std::move(events), std::move(knots));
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
