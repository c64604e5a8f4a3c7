#pragma once
#include "Composition/ZoomSpeedRegion.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace doziv {

// Normalised speed regions prepared for many lookups: the delivered time saved before each region as
// a prefix sum, found by binary search, bit-identical to the linear walks of ZoomSpeedRemap and of the
// delivery time map. Needs sorted, non-overlapping regions of at least the minimum length.
class ZoomSpeedIndex {
public:
    ZoomSpeedIndex() = default;
    explicit ZoomSpeedIndex(std::vector<ZoomSpeedRegion> regions);

    const std::vector<ZoomSpeedRegion>& regions() const { return regions_; }
    bool empty() const { return regions_.empty(); }
    double savedDuration() const { return savedBefore_.empty() ? 0 : savedBefore_.back(); }

    // Spliced time to delivered time.
    double map(double splicedTime) const;
    // Delivered time to spliced time (not clamped).
    double unmap(double deliveredTime) const;

private:
    std::vector<ZoomSpeedRegion> regions_;
    std::vector<double> ends_;
    std::vector<double> savedBefore_;     // size regions_ + 1
    std::vector<double> deliveredStart_;  // start - saved before
    std::vector<double> deliveredEnd_;    // end - saved before - own saving
};

}  // namespace doziv
