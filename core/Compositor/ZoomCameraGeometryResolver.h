#pragma once
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"

#include <optional>
#include <vector>

namespace doziv {

// The bubble's rectangle and opacity at one instant.
struct ZoomCameraBubblePresentation {
    Rect rect;
    double opacity = 1;
    friend bool operator==(const ZoomCameraBubblePresentation&,
                           const ZoomCameraBubblePresentation&) = default;
};

// Where the camera bubble is, how it is presented (show and hide transitions) and whether the camera
// picture is mirrored at a camera-track time. Pure functions; the events must be in time order (the
// instruction sorts them once), and a list that is not is sorted into a copy first.
namespace ZoomCameraGeometryResolver {

constexpr double interpolationMaxGap = 0.35;
constexpr double isolatedMoveEasingMinGap = 0.2;
constexpr double showHideTransitionDuration = 0.25;

std::optional<Rect> bubbleRect(double time, const ZoomCameraTimeline& timeline);
std::optional<ZoomCameraBubblePresentation> bubblePresentation(double time,
                                                               const ZoomCameraTimeline& timeline,
                                                               bool reduceMotion);
bool mirrored(double time, const ZoomCameraTimeline& timeline);

std::optional<size_t> latestPositionedIndex(double time, const std::vector<ZoomCameraEvent>& events);
std::optional<size_t> visibleRunStart(size_t index, const std::vector<ZoomCameraEvent>& events);

// The ease-in-out quadratic and the cinematic zoom-out curve the transitions use.
double easeInOut(double p);
double cinematicZoomOut(double p);

}  // namespace ZoomCameraGeometryResolver
}  // namespace doziv
