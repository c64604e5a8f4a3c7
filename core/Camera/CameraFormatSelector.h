#pragma once
#include "Utilities/MediaTime.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace doziv {

// One frame-rate range of one device format: a format with three ranges gives three candidates with
// the same formatIndex.
struct CameraFormatCandidate {
    int formatIndex = 0;
    int width = 0;
    int height = 0;
    double minFrameRate = 0;
    double maxFrameRate = 0;
    bool supportsCenterStage = false;
    bool supportsStudioLight = false;
    std::optional<double> centerStageMinFrameRate;
    std::optional<double> centerStageMaxFrameRate;

    int64_t area() const { return static_cast<int64_t>(width) * static_cast<int64_t>(height); }
    // Narrowed to the Center Stage range; may leave min above max (the policy drops those).
    CameraFormatCandidate constrainedForCenterStage() const;
    friend bool operator==(const CameraFormatCandidate&, const CameraFormatCandidate&) = default;
};

// Picks one candidate for a requested size and rate. Preview and recording use the same rules.
struct CameraFormatSelector {
    struct Choice {
        int candidateIndex = 0;  // position in the list passed in, not the formatIndex
        double clampedFrameRate = 0;
        friend bool operator==(const Choice&, const Choice&) = default;
    };
    static std::optional<Choice> select(const std::vector<CameraFormatCandidate>& candidates, int targetWidth,
                                        int targetHeight, double targetFrameRate);
};

struct CameraFrameDurationPolicy {
    static constexpr int32_t preferredTimescale = 600000;
    // Rounded up to whole 1/600000 s so a frame is never shorter than the exact period.
    static std::optional<MediaTime> duration(double frameRate,
                                             std::optional<MediaTime> minimumDuration = std::nullopt,
                                             std::optional<MediaTime> maximumDuration = std::nullopt);
};

struct CameraCaptureTargetPolicy {
    struct Target {
        int width;
        int height;
        int frameRate;
        friend bool operator==(const Target&, const Target&) = default;
    };
    // The smaller target is for machines too slow for 1080p camera frames beside the screen; every
    // machine this build targets gets the larger one.
    static constexpr bool hasLargeBudget = true;
    static Target screenCamTarget(bool hasLargeBudget) {
        return hasLargeBudget ? Target{1920, 1080, 30} : Target{1280, 720, 30};
    }
    static Target cameraOnlyTarget(int configuredWidth, int configuredHeight, int configuredFrameRate) {
        return {configuredWidth, configuredHeight, configuredFrameRate};
    }
};

}  // namespace doziv
