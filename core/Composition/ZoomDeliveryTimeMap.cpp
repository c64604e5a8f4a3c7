#include "Composition/ZoomDeliveryTimeMap.h"

#include "Composition/ZoomCutRemap.h"
#include "Composition/ZoomSpeedRemap.h"

#include <algorithm>
#include <cmath>

namespace doziv {

std::optional<ZoomDeliveryTimeMap> ZoomDeliveryTimeMap::make(
    double sourceDuration, const std::vector<Range>& cutRanges,
    const std::vector<ZoomSpeedRegion>& speedRegions) {
    if (!std::isfinite(sourceDuration) || !(sourceDuration > 0) ||
        !std::isfinite(sourceDuration * ZoomCutRemap::spliceTimescale)) {
        return std::nullopt;
    }
    for (const auto& [lower, upper] : cutRanges) {
        if (!std::isfinite(lower) || !std::isfinite(upper)) return std::nullopt;
    }
    for (const auto& region : speedRegions) {
        if (!std::isfinite(region.start) || !std::isfinite(region.end) || !std::isfinite(region.rate)) {
            return std::nullopt;
        }
    }
    ZoomDeliveryTimeMap map;
    map.sourceDuration_ = sourceDuration;
    auto cuts = ZoomCutRemap::quantizedToSpliceGrid(ZoomCutRemap::normalized(cutRanges, sourceDuration),
                                                    sourceDuration, ZoomCutRemap::spliceTimescale);
    map.splicedDuration_ = sourceDuration - ZoomCutRemap::removedDuration(cuts);
    if (!std::isfinite(map.splicedDuration_) || !(map.splicedDuration_ > 0)) return std::nullopt;
    auto speeds = ZoomSpeedRemap::normalized(ZoomSpeedRemap::regionsMappedThroughCuts(speedRegions, cuts),
                                             map.splicedDuration_);
    for (size_t i = 1; i < speeds.size(); ++i) {
        if (speeds[i - 1].end > speeds[i].start) return std::nullopt;
    }
    map.deliveryDuration_ = ZoomSpeedRemap::outputDuration(map.splicedDuration_, speeds);
    if (!std::isfinite(map.deliveryDuration_) || !(map.deliveryDuration_ > 0)) return std::nullopt;
    map.cuts_ = ZoomCutIndex(std::move(cuts));
    map.speeds_ = ZoomSpeedIndex(std::move(speeds));

    const auto& normalizedCuts = map.cuts_.cuts();
    map.splicePoints_.reserve(normalizedCuts.size());
    for (size_t i = 0; i < normalizedCuts.size(); ++i) {
        const double spliced = normalizedCuts[i].first - map.cuts_.removedBefore(i);
        map.splicePoints_.push_back({map.speeds_.map(spliced), normalizedCuts[i].second});
    }
    return map;
}

double ZoomDeliveryTimeMap::forward(double sourceTime) const {
    return speeds_.map(cuts_.map(std::clamp(sourceTime, 0.0, sourceDuration_)));
}

std::optional<double> ZoomDeliveryTimeMap::sourceToDelivery(double sourceTime) const {
    if (!std::isfinite(sourceTime)) return std::nullopt;
    const double delivered = forward(sourceTime);
    if (!std::isfinite(delivered)) return std::nullopt;
    return std::clamp(delivered, 0.0, deliveryDuration_);
}

std::optional<double> ZoomDeliveryTimeMap::deliveryToSource(double deliveredTime) const {
    if (!std::isfinite(deliveredTime)) return std::nullopt;
    const double d = std::clamp(deliveredTime, 0.0, deliveryDuration_);
    // The latest splice point within the tolerance wins. Splice times never decrease, so only the few
    // around d can match: search down from just above the window.
    const auto above = std::upper_bound(splicePoints_.begin(), splicePoints_.end(), d + 2 * spliceTolerance,
                                        [](double t, const SplicePoint& p) { return t < p.deliveryTime; });
    for (auto it = above; it != splicePoints_.begin();) {
        --it;
        if (std::fabs(it->deliveryTime - d) <= spliceTolerance) return it->followingSourceTime;
        if (it->deliveryTime < d - 2 * spliceTolerance) break;
    }
    const double spliced = std::max(speeds_.unmap(d), 0.0);
    const double source = cuts_.unmap(spliced);
    if (!std::isfinite(source)) return std::nullopt;
    return std::clamp(source, 0.0, sourceDuration_);
}

std::optional<ZoomDeliveryTimeMap::Range> ZoomDeliveryTimeMap::sourceRangeToDelivery(
    const Range& sourceRange) const {
    if (!std::isfinite(sourceRange.first)) return std::nullopt;
    const double mapped = forward(sourceRange.first);
    if (!std::isfinite(mapped)) return std::nullopt;
    const double lower = std::clamp(mapped, 0.0, deliveryDuration_);
    const auto upper = sourceToDelivery(sourceRange.second);
    if (!upper || !(lower < *upper)) return std::nullopt;
    return Range{lower, *upper};
}

}  // namespace doziv
