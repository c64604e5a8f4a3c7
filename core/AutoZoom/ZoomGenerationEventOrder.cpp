#include "AutoZoom/ZoomGenerationEventOrder.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

using EventType = ZoomTimelineEvent::EventType;

struct SortKey {
    double t;  // +infinity stands in for a time that is no number, with `unplaced` set
    bool unplaced;
    int rank;
    size_t index;
};

int kindRank(EventType type) {
    if (type == EventType::pauseStart) return 0;
    if (type == EventType::pauseEnd) return 1;
    return 2;
}

}  // namespace

ZoomGenerationEventOrder::ZoomGenerationEventOrder(const std::vector<ZoomTimelineEvent>& events) {
    auto keyOf = [&](size_t i) {
        const double t = events[i].t;
        const bool unplaced = std::isnan(t);
        return SortKey{unplaced ? 0.0 : t, unplaced, kindRank(events[i].type), i};
    };
    auto before = [](const SortKey& a, const SortKey& b) {
        if (a.unplaced != b.unplaced) return b.unplaced;
        if (a.t != b.t) return a.t < b.t;
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.index < b.index;
    };
    // A log is nearly always recorded in order; then it is only walked. Otherwise compact keys are sorted,
    // far faster than the events themselves, which a long log holds by the million.
    bool inOrder = true;
    for (size_t i = 1; i < events.size() && inOrder; ++i) inOrder = before(keyOf(i - 1), keyOf(i));
    std::vector<SortKey> keys;
    if (!inOrder) {
        keys.reserve(events.size());
        for (size_t i = 0; i < events.size(); ++i) keys.push_back(keyOf(i));
        std::sort(keys.begin(), keys.end(), before);
    }
    auto indexAt = [&](size_t i) { return inOrder ? i : keys[i].index; };

    ordered_.reserve(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        const ZoomTimelineEvent& current = events[indexAt(i)];
        if (i + 1 < events.size() && current.type == EventType::pauseEnd) {
            const ZoomTimelineEvent& next = events[indexAt(i + 1)];
            if (next.type == EventType::pauseStart && next.t - current.t < 0.001 &&
                indexAt(i + 1) < indexAt(i)) {
                // The pause start was recorded first: the stamps of the two crossed by a hair.
                ordered_.push_back(&next);
                adjusted_.push_back(current);
                adjusted_.back().t = next.t;
                ordered_.push_back(&adjusted_.back());
                ++i;
                continue;
            }
        }
        ordered_.push_back(&current);
    }
}

std::vector<ZoomTimelineEvent> ZoomGenerationEventOrder::copies() const {
    std::vector<ZoomTimelineEvent> result;
    result.reserve(ordered_.size());
    for (const ZoomTimelineEvent* event : ordered_) result.push_back(*event);
    return result;
}

}  // namespace doziv
