#pragma once
#include "Camera/CameraFormatSelector.h"

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

namespace doziv {

// Narrows candidates to those that can run Center Stage within a pixel-area budget. `hasLargeBudget`
// picks the larger budget and allows its last resort.
struct CenterStageFormatPolicy {
    static constexpr int64_t policyMaxArea(bool hasLargeBudget) {
        return hasLargeBudget ? 1920 * 1080 : 1280 * 720;
    }
    static constexpr int lastResortWidth = 1920;
    static constexpr int lastResortHeight = 1440;
    static constexpr int64_t lastResortMaxArea(bool hasLargeBudget) {
        return hasLargeBudget ? 1920 * 1440 : 0;
    }

    static std::vector<CameraFormatCandidate> candidatesForSelection(
        const std::vector<CameraFormatCandidate>& candidates, int64_t maxArea, bool hasLargeBudget,
        bool allowLastResort);
    static std::vector<CameraFormatCandidate> candidatesForSelection(
        const std::vector<CameraFormatCandidate>& candidates, bool hasLargeBudget) {
        return candidatesForSelection(candidates, policyMaxArea(hasLargeBudget), hasLargeBudget, true);
    }
    static double clampFrameRate(double rate, double centerStageMin, double centerStageMax);
    static bool isCenterStageAvailable(const std::vector<CameraFormatCandidate>& candidates,
                                       bool hasLargeBudget) {
        return !candidatesForSelection(candidates, hasLargeBudget).empty();
    }
    static bool isStudioLightAvailable(const std::vector<CameraFormatCandidate>& candidates);
    static bool isReactionsAvailable(bool previewRunning, bool canPerformReactionEffects) {
        return previewRunning && canPerformReactionEffects;
    }
    static bool isFormatChangeAllowed(bool recordingStateLocked) { return !recordingStateLocked; }
    static bool canEnableDuringRecording(bool activeFormatSupportsCenterStage) {
        return activeFormatSupportsCenterStage;
    }
};

struct CenterStageApplyDecision {
    enum class Kind { setEnabled, noOp };
    Kind kind = Kind::noOp;
    bool enabled = false;  // with setEnabled

    static CenterStageApplyDecision setEnabled(bool value) { return {Kind::setEnabled, value}; }
    static CenterStageApplyDecision noOp() { return {Kind::noOp, false}; }
    // Switching off is never refused on a capable device.
    static CenterStageApplyDecision decide(bool deviceHasAnyCenterStageFormat, bool withinBudget,
                                           bool wantEnabled);
    friend bool operator==(const CenterStageApplyDecision&, const CenterStageApplyDecision&) = default;
};

struct GeometricDistortionCorrectionDecision {
    static bool targetEnabled(bool centerStageEnabled, std::optional<bool> previousSavedValue) {
        return centerStageEnabled || previousSavedValue.value_or(false);
    }
};

struct CameraVideoEffectsAvailability {
    bool centerStageAvailable = false;
    bool studioLightAvailable = false;
    bool reactionsAvailable = false;

    static CameraVideoEffectsAvailability from(const std::vector<CameraFormatCandidate>& candidates,
                                               bool hasLargeBudget, bool previewRunning,
                                               bool canPerformReactionEffects);
    friend bool operator==(const CameraVideoEffectsAvailability&,
                           const CameraVideoEffectsAvailability&) = default;
};

struct CameraReactionEffectGuard {
    template <typename ReactionType>
    static bool shouldPerform(bool canPerformReactionEffects,
                              const std::unordered_set<ReactionType>& availableTypes,
                              const ReactionType& type) {
        return canPerformReactionEffects && availableTypes.count(type) > 0;
    }
};

}  // namespace doziv
