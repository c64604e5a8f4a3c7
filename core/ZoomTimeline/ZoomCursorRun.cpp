#include "ZoomTimeline/ZoomCursorRun.h"

#include "ZoomTimeline/ZoomTimelineEvent.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace doziv {

double ZoomCursorRun::clamped(double time) const {
    return std::min(end, std::max(start, time));
}

bool ZoomCursorRun::contains(double time) const {
    return start <= time && time < end;
}

std::span<const ZoomTimelineEvent> ZoomCursorRun::samples(double time,
                                                          std::span<const ZoomTimelineEvent> events) {
    const size_t n = events.size();
    if (n == 0) return events;
    auto firstAfter =
        std::upper_bound(events.begin(), events.end(), time,
                         [](double value, const ZoomTimelineEvent& event) { return value < event.t; });
    const size_t a = static_cast<size_t>(firstAfter - events.begin());
    const size_t c = a == 0 ? 0 : a - 1;
    if (!events[c].cursorRun) return events;
    const double s = events[c].cursorRun->start;
    auto runStart = [](const ZoomTimelineEvent& event) {
        return event.cursorRun ? event.cursorRun->start : -std::numeric_limits<double>::infinity();
    };
    auto e = std::partition_point(events.begin(), events.begin() + static_cast<ptrdiff_t>(c),
                                  [&](const ZoomTimelineEvent& event) { return runStart(event) < s; });
    auto f = std::partition_point(events.begin() + static_cast<ptrdiff_t>(c + 1), events.end(),
                                  [&](const ZoomTimelineEvent& event) { return !(runStart(event) > s); });
    return events.subspan(static_cast<size_t>(e - events.begin()), static_cast<size_t>(f - e));
}

size_t ZoomCursorRunHash::operator()(const ZoomCursorRun& run) const {
    // -0 and 0 are equal, so they must hash alike.
    auto hashTime = [](double value) { return std::hash<double>{}(value == 0 ? 0.0 : value); };
    size_t seed = hashTime(run.start);
    seed ^= hashTime(run.end) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    seed ^= std::hash<bool>{}(run.isPresenceRun) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}

}  // namespace doziv
