#pragma once
#include <optional>
#include <string_view>
#include <vector>

namespace doziv {

// What the camera bubble does when a zoom would cover it, and its size during a zoom.
// A switch reads a stored Boolean, anything else as its default.
class CameraZoomSettings {
public:
    static constexpr std::string_view layoutFollowsZoomEnabledKey = "enableLayoutFollowsZoom";
    static bool isLayoutFollowsZoomEnabled();

    static constexpr std::string_view cameraZoomOcclusionDefaultKey = "cameraZoomOcclusionDefault";
    static constexpr std::string_view cameraZoomSizeFactorKey = "cameraZoomSizeFactor";
    static constexpr double defaultSizeFactor = 0.6;

    // The user's default for a camera bubble that a zoom would cover.
    enum class CameraZoomOcclusionDefault { moveAway, shrink, keepInPlace };
    static std::string_view rawValue(CameraZoomOcclusionDefault choice);  // "dodge", "shrink", "none"
    static std::optional<CameraZoomOcclusionDefault> occlusionDefaultFromRawValue(std::string_view raw);
    static std::string_view title(CameraZoomOcclusionDefault choice);
    static std::string_view detail(CameraZoomOcclusionDefault choice);
    static std::string_view legacyDetail(CameraZoomOcclusionDefault choice);
    // Moving away needs the layout to follow the zoom; without it the bubble shrinks.
    static CameraZoomOcclusionDefault effective(CameraZoomOcclusionDefault choice,
                                                bool layoutFollowsZoomEnabled);
    static std::vector<CameraZoomOcclusionDefault> availableChoices(
        bool layoutFollowsZoomEnabled, std::optional<CameraZoomOcclusionDefault> including);

    static CameraZoomOcclusionDefault cameraZoomOcclusionDefault();
    static void setCameraZoomOcclusionDefault(CameraZoomOcclusionDefault choice);
    // 0.4 ... 1.0; anything else stored (a Boolean too) reads 0.6. A refused value is not stored.
    static double cameraZoomSizeFactor();
    static void setCameraZoomSizeFactor(double factor);
};

}  // namespace doziv
