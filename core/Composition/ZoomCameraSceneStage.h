#pragma once
#include "Composition/CompositorRenderStyle.h"
#include "Composition/ZoomCameraLayerPlan.h"
#include "Composition/ZoomCameraSceneServices.h"
#include "Composition/ZoomCanvasLayoutPlanner.h"
#include "Composition/ZoomExportCanvas.h"
#include "Composition/ZoomScreenLayoutTimeline.h"
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomRenderBuildPolicy.h"
#include "ZoomTimeline/ZoomSegment.h"
#include "ZoomTimeline/ZoomTimelineInfo.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace doziv {

// Turns the recorded camera track into the one the compositor plays: the scenes compiled on the
// master's own canvas, or camera and screen reflowed for another export canvas; the bubble layout
// following the zooms; how the bubble reacts to zoomed content; the overlay timeline for the design.
struct ZoomCameraSceneStage {
    using Windows = std::vector<std::pair<double, double>>;

    struct Input {
        ZoomCameraLayer cameraLayer;
        std::optional<ZoomScreenLayoutTimeline> screenLayout;  // the build's, after the source crop
        ZoomExportCanvas effectiveCanvas = ZoomExportCanvas::original;
        Rect masterRect;  // the cropped master at (0, 0)
        Size renderSize;
        double contentDurationSeconds = 0;  // delivered, after cuts and speed regions
        std::optional<ZoomCanvasLayoutPlanner::StackPosition> stackPosition;
        std::optional<double> stackFraction;
        bool screenFillsCard = false;
        std::optional<ZoomLandscapeLayoutPolicy> landscapeLayoutPolicy;
        CompositorRenderStyle style;
        ZoomRenderBuildPolicy buildPolicy{std::array<bool, ZoomRenderBuildPolicy::switchCount>{},
                                          ZoomRenderBuildPolicy::currentSceneMotionIdentity};
        bool reduceMotion = false;
        std::vector<ZoomSegment> segments;  // the working zoom segments
        std::optional<ZoomTimelineInfo> overlayTimeline;
        ZoomCameraSceneServices services;
    };

    struct Output {
        ZoomCameraLayer cameraLayer;  // the same sidecar and start; only the timeline changed
        std::optional<ZoomScreenLayoutTimeline> screenLayout;
        Windows protectedWindows;  // scene geometry transitions the framing repair must not disturb
        Windows bubbleOcclusionExcludedWindows;
        bool bubbleAutoHide = false;
        bool bubbleOcclusionShrink = false;
        std::optional<ZoomTimelineInfo> overlayTimeline;
        bool bubbleCanMove = false;  // the framing repair may move the bubble (original canvas only)
    };

    static Output run(const Input& input);
};

}  // namespace doziv
