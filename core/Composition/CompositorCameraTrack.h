#pragma once
#include "Utilities/Geometry.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

// The least of the camera track the frame compositor reads. The edit-track records of the timeline
// document will fill these when the composition builder exists; until then tests and tools build them
// by hand.

// One event of the camera track, on the camera geometry clock.
struct CompositorCameraEvent {
    double t = 0;
    std::optional<double> x, y, w, h;  // the bubble in master pixels, origin top left
    std::optional<bool> visible;
    std::optional<bool> mirrored;
    std::optional<bool> sceneTransition;
    bool isDiscretePlacement = false;
    std::optional<double> preparedVisibilityDuration;

    // The rectangle when all four coordinates are present.
    std::optional<Rect> rect() const;
    bool isPlacement() const { return x && y && w && h; }
    bool isExplicitHide() const { return visible.has_value() && !*visible; }
    bool isAnchor() const { return isPlacement() || isExplicitHide(); }
};

// The look of the bubble.
struct CompositorCameraStyle {
    std::string shape = "circle";
    double cornerRadiusFraction = 0.5;
    double borderWidth = 0;
    std::optional<std::vector<double>> borderColor;  // red, green, blue, alpha in 0...1
    bool shadowEnabled = false;
    std::optional<double> shadowRadius, shadowOpacity, shadowOffsetY;
    std::optional<double> cropScale, cropOffsetX, cropOffsetY;
};

struct CompositorCameraTimeline {
    std::vector<CompositorCameraEvent> events;  // ascending time; see sortedByTime()
    bool mirrored = false;
    CompositorCameraStyle style;

    // Events in ascending time order, equal times keeping their order; the track as given when it
    // already is (the common case, checked in one pass).
    CompositorCameraTimeline sortedByTime() const;
    bool isSortedByTime() const;
};

}  // namespace doziv
