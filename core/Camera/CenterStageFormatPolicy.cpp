#include "Camera/CenterStageFormatPolicy.h"

#include <algorithm>

namespace doziv {

std::vector<CameraFormatCandidate> CenterStageFormatPolicy::candidatesForSelection(
    const std::vector<CameraFormatCandidate>& candidates, int64_t maxArea, bool hasLargeBudget,
    bool allowLastResort) {
    std::vector<CameraFormatCandidate> usable;
    for (const auto& candidate : candidates) {
        if (!candidate.supportsCenterStage) continue;
        auto narrowed = candidate.constrainedForCenterStage();
        if (narrowed.minFrameRate <= narrowed.maxFrameRate) usable.push_back(narrowed);
    }
    if (usable.empty()) return {};
    auto withinArea = [&](int64_t limit) {
        std::vector<CameraFormatCandidate> result;
        for (const auto& candidate : usable)
            if (candidate.area() <= limit) result.push_back(candidate);
        return result;
    };
    auto budgeted = withinArea(maxArea);
    if (!budgeted.empty()) return budgeted;
    if (hasLargeBudget && allowLastResort) return withinArea(lastResortMaxArea(true));
    return {};
}

double CenterStageFormatPolicy::clampFrameRate(double rate, double centerStageMin, double centerStageMax) {
    return std::max(std::min(rate, centerStageMax), centerStageMin);
}

bool CenterStageFormatPolicy::isStudioLightAvailable(const std::vector<CameraFormatCandidate>& candidates) {
    return std::any_of(candidates.begin(), candidates.end(),
                       [](const auto& c) { return c.supportsStudioLight; });
}

CenterStageApplyDecision CenterStageApplyDecision::decide(bool deviceHasAnyCenterStageFormat,
                                                          bool withinBudget, bool wantEnabled) {
    if (!deviceHasAnyCenterStageFormat) return noOp();
    if (wantEnabled && !withinBudget) return noOp();
    return setEnabled(wantEnabled);
}

CameraVideoEffectsAvailability CameraVideoEffectsAvailability::from(
    const std::vector<CameraFormatCandidate>& candidates, bool hasLargeBudget, bool previewRunning,
    bool canPerformReactionEffects) {
    return {CenterStageFormatPolicy::isCenterStageAvailable(candidates, hasLargeBudget),
            CenterStageFormatPolicy::isStudioLightAvailable(candidates),
            CenterStageFormatPolicy::isReactionsAvailable(previewRunning, canPerformReactionEffects)};
}

}  // namespace doziv
