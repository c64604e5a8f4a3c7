#include "AutoZoom/ZoomSegmentTimeIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace doziv {

ZoomSegmentTimeIndex::ZoomSegmentTimeIndex(const std::vector<ZoomSegment>& segments) {
    std::vector<double> effectiveStarts(segments.size());
    std::vector<double> effectiveEnds(segments.size());
    std::vector<int64_t> bounded;
    bounded.reserve(segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
        const ZoomSegment& segment = segments[i];
        double start = segment.start;
        double end = segment.end;
        for (const auto* handoff : {&segment.typingHandoff, &segment.incomingTypingHandoff}) {
            if (!*handoff) continue;
            // NaN wins so that an unusable hand-off puts the segment among the unbounded ones.
            start = std::isnan((*handoff)->start) ? (*handoff)->start : std::min(start, (*handoff)->start);
            end = std::isnan((*handoff)->end) ? (*handoff)->end : std::max(end, (*handoff)->end);
        }
        effectiveStarts[i] = start;
        effectiveEnds[i] = end;
        if (std::isfinite(start) && std::isfinite(end))
            bounded.push_back(static_cast<int64_t>(i));
        else
            unbounded_.push_back(static_cast<int64_t>(i));
    }
    std::stable_sort(bounded.begin(), bounded.end(),
                     [&](int64_t a, int64_t b) { return effectiveStarts[a] < effectiveStarts[b]; });
    order_ = std::move(bounded);
    starts_.reserve(order_.size());
    ends_.reserve(order_.size());
    prefixMaxEnd_.reserve(order_.size());
    double runningEnd = -std::numeric_limits<double>::infinity();
    for (int64_t i : order_) {
        starts_.push_back(effectiveStarts[i]);
        ends_.push_back(effectiveEnds[i]);
        runningEnd = std::max(runningEnd, effectiveEnds[i]);
        prefixMaxEnd_.push_back(runningEnd);
    }
}

std::vector<int64_t> ZoomSegmentTimeIndex::indices(double lower, double upper) const {
    std::vector<int64_t> result = unbounded_;
    const size_t count =
        static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), upper) - starts_.begin());
    const size_t unboundedCount = result.size();
    for (size_t position = count; position-- > 0;) {
        if (prefixMaxEnd_[position] < lower) break;  // nothing earlier reaches the range
        if (ends_[position] < lower) continue;
        result.push_back(order_[position]);
    }
    if (result.size() > 1) {
        // The walk collected descending starts; one merge of two sorted runs is enough when possible.
        std::sort(result.begin() + static_cast<std::ptrdiff_t>(unboundedCount), result.end());
        std::inplace_merge(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(unboundedCount),
                           result.end());
    }
    return result;
}

std::vector<ZoomSegment> ZoomSegmentTimeIndex::segments(double t,
                                                        const std::vector<ZoomSegment>& segments) const {
    std::vector<ZoomSegment> result;
    for (int64_t i : indices(t, t)) {
        if (i >= 0 && static_cast<size_t>(i) < segments.size())
            result.push_back(segments[static_cast<size_t>(i)]);
    }
    return result;
}

}  // namespace doziv
