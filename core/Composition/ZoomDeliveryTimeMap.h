#pragma once
#include "Composition/ZoomCutIndex.h"
#include "Composition/ZoomSpeedIndex.h"
#include "Composition/ZoomSpeedRegion.h"

#include <optional>
#include <utility>
#include <vector>

namespace doziv {

// Where a moment of the recording plays in the finished video, and which moment of the recording a
// moment of the finished video shows. Built with exactly the normalisation of the prepared delivery
// channels, so its answers agree with the composition made from the same edit. Immutable; lookups are
// logarithmic in the number of cuts and regions.
class ZoomDeliveryTimeMap {
public:
    using Range = std::pair<double, double>;

    struct SplicePoint {
        double deliveryTime = 0;         // where the cut is spliced out
        double followingSourceTime = 0;  // the cut's end: what plays right after the splice
        friend bool operator==(const SplicePoint&, const SplicePoint&) = default;
    };

    // Half of one tick of the 600-per-second splice grid.
    static constexpr double spliceTolerance = 1.0 / 1200.0;

    // No map when the inputs cannot form a timeline: a duration that is not a positive finite number,
    // a non-finite cut bound or region value, cuts that remove everything, or nothing left to deliver.
    static std::optional<ZoomDeliveryTimeMap> make(double sourceDuration, const std::vector<Range>& cutRanges,
                                                   const std::vector<ZoomSpeedRegion>& speedRegions);

    std::optional<double> sourceToDelivery(double sourceTime) const;
    // A delivered time at a splice point (within the tolerance) gives the first moment after the cut.
    std::optional<double> deliveryToSource(double deliveredTime) const;
    std::optional<Range> sourceRangeToDelivery(const Range& sourceRange) const;

    const std::vector<SplicePoint>& splicePoints() const { return splicePoints_; }
    double sourceDuration() const { return sourceDuration_; }
    double splicedDuration() const { return splicedDuration_; }
    double deliveryDuration() const { return deliveryDuration_; }
    const std::vector<Range>& normalizedCuts() const { return cuts_.cuts(); }
    const std::vector<ZoomSpeedRegion>& normalizedSpeeds() const { return speeds_.regions(); }

    friend bool operator==(const ZoomDeliveryTimeMap& a, const ZoomDeliveryTimeMap& b) {
        return a.splicePoints_ == b.splicePoints_ && a.sourceDuration_ == b.sourceDuration_ &&
               a.splicedDuration_ == b.splicedDuration_ && a.deliveryDuration_ == b.deliveryDuration_ &&
               a.normalizedCuts() == b.normalizedCuts() && a.normalizedSpeeds() == b.normalizedSpeeds();
    }

private:
    ZoomDeliveryTimeMap() = default;
    // Delivered time from source time, unclamped; the cut map then the speed map.
    double forward(double sourceTime) const;

    std::vector<SplicePoint> splicePoints_;
    double sourceDuration_ = 0;
    double splicedDuration_ = 0;
    double deliveryDuration_ = 0;
    ZoomCutIndex cuts_;
    ZoomSpeedIndex speeds_;
};

}  // namespace doziv
