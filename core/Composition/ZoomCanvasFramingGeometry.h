#pragma once
#include "Composition/CompositorRenderStyle.h"
#include "Composition/ZoomCanvasLayoutPlanner.h"
#include "Composition/ZoomCanvasReflow.h"
#include "Composition/ZoomExportCanvas.h"
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"
#include "ZoomTimeline/ZoomCanvasFraming.h"
#include "ZoomTimeline/ZoomRenderBuildPolicy.h"

#include <array>
#include <optional>

namespace doziv {

// Where the screen card sits on an export canvas and which part of the master it shows, as the
// studio's framing overlay, editor and preview ask it; the same helpers as the build and the frame
// compositor.
struct ZoomCanvasFramingGeometry {
    Rect cardRectInCanvas;  // canvas pixels, origin top left
    Rect cropRectInMaster;  // the master's own space

    struct Input {
        Size canvasSize;
        Rect masterRect;
        std::optional<ZoomCameraTimeline> cameraTimeline;
        double durationSeconds = 0;
        std::optional<ZoomCanvasLayoutPlanner::StackPosition> stackPosition;
        std::optional<double> stackFraction;
        std::optional<ZoomCanvasFraming> framing;
        std::optional<double> previewMasterTime;
        bool reduceMotion = false;
        CompositorRenderStyle style;
        ZoomExportCanvas exportCanvas = ZoomExportCanvas::vertical;
        std::optional<ZoomLandscapeLayoutPolicy> landscapeLayoutPolicy;
        std::optional<double> at;
        ZoomRenderBuildPolicy buildPolicy{std::array<bool, ZoomRenderBuildPolicy::switchCount>{},
                                          ZoomRenderBuildPolicy::currentSceneMotionIdentity};
        // The follow path's point at a time; the automatic-zoom follow planner's when absent.
        ZoomCanvasFraming::FollowPlanner followPlanner;
        // The reflow's scene compiler services (landscape canvases).
        ZoomCanvasReflow::StageGeometryResolver stageGeometry;
        ZoomCanvasSceneRuns::PanelStyleResolver panelStyle;
    };

    static constexpr double timeTolerance = 1e-6;
    static constexpr double maximumCameraPaddingShare = 0.2;

    // None when no card exists: degenerate sizes, the camera fills the canvas, or the screen is shown
    // full bleed at that time.
    static std::optional<ZoomCanvasFramingGeometry> canvasFramingGeometry(const Input& input);
    // The framing a build applies: none when switched off, unusable or the default; a follow framing
    // loses its path while automatic follow is off.
    static std::optional<ZoomCanvasFraming> resolvedCanvasFraming(
        const std::optional<ZoomCanvasFraming>& framing, const ZoomRenderBuildPolicy& policy);
    // The rectangle of the master that fills a card of `targetAspect` (width ÷ height) around a zoom
    // crop, under an optional framing's zoom and centre.
    static Rect coverCrop(const Rect& zoomCrop, double targetAspect, const Rect& masterRect,
                          const std::optional<ZoomCanvasFraming>& framing);

    friend bool operator==(const ZoomCanvasFramingGeometry&, const ZoomCanvasFramingGeometry&) = default;
};

}  // namespace doziv
