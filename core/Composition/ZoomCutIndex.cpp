#include "Composition/ZoomCutIndex.h"

#include <algorithm>

namespace doziv {

ZoomCutIndex::ZoomCutIndex(std::vector<Range> cuts) : cuts_(std::move(cuts)) {
    ends_.reserve(cuts_.size());
    removedBefore_.reserve(cuts_.size() + 1);
    double removed = 0;
    removedBefore_.push_back(removed);
    for (const auto& [start, end] : cuts_) {
        ends_.push_back(end);
        removed += end - start;
        removedBefore_.push_back(removed);
    }
}

double ZoomCutIndex::map(double time) const {
    // Cuts that end at or before the time are removed whole; the next one may hold the time.
    const auto passed =
        static_cast<size_t>(std::upper_bound(ends_.begin(), ends_.end(), time) - ends_.begin());
    double removed = removedBefore_[passed];
    if (passed < cuts_.size() && cuts_[passed].first < time) removed += time - cuts_[passed].first;
    return time - removed;
}

double ZoomCutIndex::unmap(double splicedTime) const {
    const double s = std::max(splicedTime, 0.0);
    // The first cut that starts after the source time reached so far ends the walk.
    size_t low = 0;
    size_t high = cuts_.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (cuts_[middle].first > s + removedBefore_[middle]) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return s + removedBefore_[low];
}

}  // namespace doziv
