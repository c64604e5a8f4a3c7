#pragma once
#include "Composition/CompositorRenderStyle.h"
#include "Composition/ZoomCanvasLayoutPlanner.h"
#include "Composition/ZoomCanvasSceneRuns.h"
#include "Composition/ZoomExportCanvas.h"
#include "Composition/ZoomScreenLayoutTimeline.h"
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"
#include "ZoomTimeline/ZoomRenderBuildPolicy.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace doziv {

// Lays camera and screen out again for an export canvas that is not the master's own shape: a camera
// track whose events place the camera panel (canvas terms in master coordinates) and a screen layout
// saying where the screen goes, with which panel style and when the camera enters or leaves. Scenes
// compiled onto the canvas get one placement per run; otherwise one arrangement holds throughout.
struct ZoomCanvasReflow {
    static constexpr double defaultGapFraction = 0.035;
    static constexpr double minimumGapFraction = 0.02, maximumGapFraction = 0.08;
    static constexpr double maximumGapShare = 0.2;
    static constexpr double defaultStackFraction = 0.3;
    static constexpr double minimumStackFraction = 0.25, maximumStackFraction = 0.5;
    static constexpr double fallbackMasterAspect = 16.0 / 9.0;

    // A stage arrangement's screen and camera rectangles in canvas pixels, or none.
    struct StageGeometry {
        Rect screenRectInCanvas;
        Rect cameraRectInCanvas;
    };
    using StageGeometryResolver = std::function<std::optional<StageGeometry>(
        const ZoomCameraScene& scene, const ZoomCameraTimeline& track, const Rect& masterRect,
        const Size& canvasSize, const CompositorRenderStyle& style, double gapFraction)>;
    // Appends the events that take the bubble from one rectangle (or hidden) to another (or hidden).
    using MoveEmitter =
        std::function<void(const std::optional<Rect>& from, const std::optional<Rect>& to, double at,
                           double duration, bool cinematic, bool sceneTransition,
                           bool boundVisibilityToDuration, std::vector<ZoomCameraEvent>& into)>;

    struct Input {
        Size renderSize;
        Rect masterRect;
        ZoomCameraTimeline timeline;
        double durationSeconds = 0;
        double geometryTimeOffset = 0;
        std::optional<ZoomCanvasLayoutPlanner::StackPosition> stackPosition;
        std::optional<double> stackFraction;
        bool screenFill = false;
        ZoomExportCanvas exportCanvas = ZoomExportCanvas::vertical;
        std::optional<ZoomLandscapeLayoutPolicy> landscapeLayoutPolicy;
        bool includeCameraEvents = true;
        CompositorRenderStyle style;
        ZoomRenderBuildPolicy buildPolicy{std::array<bool, ZoomRenderBuildPolicy::switchCount>{},
                                          ZoomRenderBuildPolicy::currentSceneMotionIdentity};
        // The scene compiler's services; without them a stage run gets the stack, split and stage runs
        // the track's style, and moves are single placement or hide events.
        ZoomCanvasSceneRuns::PanelStyleResolver panelStyle;
        StageGeometryResolver stageGeometry;
        MoveEmitter emitMove;
    };

    struct Result {
        ZoomCameraTimeline timeline;
        ZoomScreenLayoutTimeline screenLayout;
    };

    static Result canvasReflow(const Input& input);

    // The camera padding as a share of the canvas width.
    static double gapFraction(const ZoomCameraTimeline& timeline, const ZoomRenderBuildPolicy& policy);
    // The track's style as a rectangular panel with a card shadow, and as the full-canvas camera.
    static ZoomCameraStyle rectanglePanelStyle(ZoomCameraStyle style);
    static ZoomCameraStyle fullCameraStyle(ZoomCameraStyle style);
    // A placement event, or a hide event, at the given time.
    static void emitPlainMove(const std::optional<Rect>& from, const std::optional<Rect>& to, double at,
                              double duration, bool cinematic, bool sceneTransition,
                              bool boundVisibilityToDuration, std::vector<ZoomCameraEvent>& into);
};

}  // namespace doziv
