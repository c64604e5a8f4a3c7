#pragma once
#include "ZoomTimeline/ZoomSegment.h"

#include <cstdint>
#include <vector>

namespace doziv {

// An interval index of segments by their effective span (their own range widened by their typing
// hand-offs), so per-frame callers pick only the segments that can matter at a time. It holds indices
// into the array it was built from and must be rebuilt when that array changes. Segments with a bound
// that is no finite number are returned by every query.
class ZoomSegmentTimeIndex {
public:
    ZoomSegmentTimeIndex() = default;
    explicit ZoomSegmentTimeIndex(const std::vector<ZoomSegment>& segments);

    // Indices (ascending) of the segments whose effective span meets the closed range [lower, upper].
    std::vector<int64_t> indices(double lower, double upper) const;
    // The segments of `segments` (the array the index was built from) whose span holds t, in array order.
    std::vector<ZoomSegment> segments(double t, const std::vector<ZoomSegment>& segments) const;

    const std::vector<int64_t>& order() const { return order_; }
    const std::vector<double>& starts() const { return starts_; }
    const std::vector<double>& ends() const { return ends_; }
    const std::vector<double>& prefixMaxEnd() const { return prefixMaxEnd_; }
    const std::vector<int64_t>& unbounded() const { return unbounded_; }

private:
    std::vector<int64_t> order_;
    std::vector<double> starts_;
    std::vector<double> ends_;
    std::vector<double> prefixMaxEnd_;
    std::vector<int64_t> unbounded_;
};

}  // namespace doziv
