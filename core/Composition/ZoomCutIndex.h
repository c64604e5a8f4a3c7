#pragma once
#include <cstddef>
#include <utility>
#include <vector>

namespace doziv {

// A normalised cut list prepared for many lookups: the removed time before each cut as a prefix sum,
// found by binary search. Its answers are bit-identical to the linear walks of ZoomCutRemap, which
// visit every cut per query; this makes remapping long channels through thousands of cuts cheap.
// Needs what normalisation guarantees: sorted, disjoint cuts.
class ZoomCutIndex {
public:
    using Range = std::pair<double, double>;

    ZoomCutIndex() = default;
    explicit ZoomCutIndex(std::vector<Range> cuts);

    const std::vector<Range>& cuts() const { return cuts_; }
    bool empty() const { return cuts_.empty(); }
    double removedDuration() const { return removedBefore_.empty() ? 0 : removedBefore_.back(); }
    // The total length of the first `count` cuts, summed in order.
    double removedBefore(size_t count) const { return removedBefore_[count]; }

    double map(double time) const;
    double unmap(double splicedTime) const;

private:
    std::vector<Range> cuts_;
    std::vector<double> ends_;
    std::vector<double> removedBefore_;  // size cuts_ + 1
};

}  // namespace doziv
