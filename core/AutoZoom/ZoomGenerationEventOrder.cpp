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
    // Compact keys sort far faster than the events themselves, which a long log holds by the million.
    std::vector<SortKey> keys;
    keys.reserve(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        const double t = events[i].t;
        const bool unplaced = std::isnan(t);
        keys.push_back({unplaced ? 0.0 : t, unplaced, kindRank(events[i].type), i});
    }
    auto before = [](const SortKey& a, const SortKey& b) {
        if (a.unplaced != b.unplaced) return b.unplaced;
        if (a.t != b.t) return a.t < b.t;
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.index < b.index;
    };
    if (!std::is_sorted(keys.begin(), keys.end(), before)) std::sort(keys.begin(), keys.end(), before);

    ordered_.reserve(events.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const ZoomTimelineEvent& current = events[keys[i].index];
        if (i + 1 < keys.size() && current.type == EventType::pauseEnd) {
            const ZoomTimelineEvent& next = events[keys[i + 1].index];
            if (next.type == EventType::pauseStart && next.t - current.t < 0.001 &&
                keys[i + 1].index < keys[i].index) {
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
