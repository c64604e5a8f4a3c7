#pragma once
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomCameraEvent.h"
#include "ZoomTimeline/ZoomCameraScene.h"
#include "ZoomTimeline/ZoomCameraStyle.h"
#include "ZoomTimeline/ZoomCameraZoomResponse.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// The camera track of one recording: the bubble's look, its placement events, optional scenes with
// their track-wide layout settings, and an optional versioned zoom response.
struct ZoomCameraTimeline {
    static constexpr int64_t currentVersion = 1;
    static constexpr std::string_view coordinateSpaceName = "displayTopLeftEvenPixels";

    int64_t version = currentVersion;
    std::string coordinateSpace{coordinateSpaceName};
    ZoomCameraStyle style;
    bool mirrored = false;
    std::optional<bool> excludedFromCapture;
    std::vector<ZoomCameraEvent> events;
    std::optional<std::vector<ZoomCameraScene>> scenes;
    std::optional<bool> layoutFollowsZoom;
    std::optional<bool> layoutPadding;
    std::optional<double> layoutPaddingFraction;
    std::optional<std::string> zoomOcclusionMode;
    std::optional<double> splitFraction;
    std::optional<ZoomCameraZoomResponse> zoomResponse;

    // Refuses (ZoomTimelineError) a zoom response whose occlusion mode is not "shrink" or "none".
    Json toJson() const;
    // Events read out of time order are put in order (stably, so equal times keep their order): the
    // readers find the event in force by bisection. Failures of a track that holds a zoom response or
    // an authored split width are worded as the matching ZoomTimelineError.
    static ZoomCameraTimeline fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomCameraTimeline&, const ZoomCameraTimeline&) = default;
};

}  // namespace doziv
