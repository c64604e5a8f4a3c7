#include "Composition/ZoomSpeedIndex.h"

#include <algorithm>

namespace doziv {

ZoomSpeedIndex::ZoomSpeedIndex(std::vector<ZoomSpeedRegion> regions) : regions_(std::move(regions)) {
    double saved = 0;
    savedBefore_.push_back(saved);
    for (const auto& region : regions_) {
        ends_.push_back(region.end);
        deliveredStart_.push_back(region.start - saved);
        deliveredEnd_.push_back(region.end - saved - region.saving());
        saved += region.saving();
        savedBefore_.push_back(saved);
    }
}

double ZoomSpeedIndex::map(double splicedTime) const {
    const double t = splicedTime;
    const auto passed = static_cast<size_t>(std::upper_bound(ends_.begin(), ends_.end(), t) - ends_.begin());
    double saved = savedBefore_[passed];
    if (passed < regions_.size() && regions_[passed].start < t) {
        const auto& region = regions_[passed];
        saved += (t - region.start) * (1.0 - 1.0 / region.rate);
    }
    return t - saved;
}

double ZoomSpeedIndex::unmap(double deliveredTime) const {
    const double d = deliveredTime;
    if (regions_.empty() || d < regions_.front().start) return d;
    // The first region whose delivered end is at or after d holds it, unless d lies in the gap before.
    const auto holder = static_cast<size_t>(std::lower_bound(deliveredEnd_.begin(), deliveredEnd_.end(), d) -
                                            deliveredEnd_.begin());
    if (holder == regions_.size()) return d + savedBefore_[holder];
    if (holder > 0 && d < regions_[holder].start - savedBefore_[holder]) return d + savedBefore_[holder];
    const auto& region = regions_[holder];
    return region.start + region.rate * (d - deliveredStart_[holder]);
}

}  // namespace doziv
