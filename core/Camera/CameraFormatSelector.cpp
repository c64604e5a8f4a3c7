#include "Camera/CameraFormatSelector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace doziv {

CameraFormatCandidate CameraFormatCandidate::constrainedForCenterStage() const {
    if (!supportsCenterStage || !centerStageMinFrameRate || !centerStageMaxFrameRate) return *this;
    CameraFormatCandidate result = *this;
    result.minFrameRate = std::max(minFrameRate, *centerStageMinFrameRate);
    result.maxFrameRate = std::min(maxFrameRate, *centerStageMaxFrameRate);
    return result;
}

std::optional<CameraFormatSelector::Choice> CameraFormatSelector::select(
    const std::vector<CameraFormatCandidate>& candidates, int targetWidth, int targetHeight,
    double targetFrameRate) {
    if (candidates.empty()) return std::nullopt;
    const int64_t targetArea = static_cast<int64_t>(targetWidth) * static_cast<int64_t>(targetHeight);
    struct Score {
        double achievable;
        double distance;
        bool meets;
        int64_t cost;
        double maxFrameRate;
    };
    auto score = [&](const CameraFormatCandidate& c) {
        double achievable = std::max(std::min(c.maxFrameRate, targetFrameRate), c.minFrameRate);
        double distance = std::fabs(achievable - targetFrameRate);
        if (distance <= 0.0001) distance = 0;
        bool meets = c.width >= targetWidth && c.height >= targetHeight;
        int64_t cost = meets ? c.area() - targetArea : targetArea - c.area() + 1'000'000'000;
        return Score{achievable, distance, meets, cost, c.maxFrameRate};
    };
    auto better = [](const Score& a, const Score& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        if (a.meets != b.meets) return a.meets;
        if (a.cost != b.cost) return a.cost < b.cost;
        return a.maxFrameRate < b.maxFrameRate;
    };
    size_t bestIndex = 0;
    Score best = score(candidates[0]);
    for (size_t i = 1; i < candidates.size(); ++i) {
        Score s = score(candidates[i]);
        if (better(s, best)) {
            best = s;
            bestIndex = i;
        }
    }
    return Choice{static_cast<int>(bestIndex), best.achievable};
}

std::optional<MediaTime> CameraFrameDurationPolicy::duration(double frameRate,
                                                             std::optional<MediaTime> minimumDuration,
                                                             std::optional<MediaTime> maximumDuration) {
    if (!std::isfinite(frameRate) || !(frameRate > 0)) return std::nullopt;
    double units = std::ceil(static_cast<double>(preferredTimescale) / frameRate);
    if (!(units < 9.2233720368547758e18)) return std::nullopt;
    MediaTime result(static_cast<int64_t>(units), preferredTimescale);
    if (minimumDuration && result < *minimumDuration) result = *minimumDuration;
    if (maximumDuration && result > *maximumDuration) result = *maximumDuration;
    return result;
}

}  // namespace doziv
