#pragma once
#include "Composition/ZoomExportCanvas.h"
#include "Utilities/Geometry.h"
#include "ZoomTimeline/CameraSceneLayout.h"
#include "ZoomTimeline/ZoomCameraScene.h"
#include "ZoomTimeline/ZoomCameraStyle.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"

#include <functional>
#include <optional>
#include <vector>

namespace doziv {

// The camera picture's crop inside its panel, from a scene's style override.
struct CanvasCameraCrop {
    std::optional<double> scale, x, y;
    friend bool operator==(const CanvasCameraCrop&, const CanvasCameraCrop&) = default;
};

// One stretch of delivered time with one canvas arrangement: asRecorded (the stack), cameraFull,
// hidden, a split or a stage.
struct CanvasSceneRun {
    double start = 0;
    double end = 0;  // exclusive
    CameraSceneLayout intent;
    std::optional<CanvasCameraCrop> crop;
    std::optional<double> resolvedSplitFraction;  // split arrangements only
    std::optional<double> sceneSplitFraction;     // as the scene stored it
    std::optional<ZoomCameraStyle> style;         // panel style of splits and stages
    std::optional<ZoomCameraScene> scene;         // stage arrangements only
};

// Cuts the directed camera scenes into the runs an export canvas can show, joining neighbours with
// the same arrangement, and answers which arrangement holds at a time.
struct ZoomCanvasSceneRuns {
    static constexpr double timeTolerance = 1e-6;
    static constexpr double minimumDuration = 1;
    static constexpr double fullCoverShare = 0.95;

    // The panel style of a scene over a base style; none leaves the base style.
    using PanelStyleResolver =
        std::function<std::optional<ZoomCameraStyle>(const ZoomCameraScene&, const ZoomCameraStyle& base)>;

    // The arrangement a scene layout gets on a canvas: splits and stages where the policy allows them,
    // cameraFull and hidden always, anything else asRecorded.
    static CameraSceneLayout canvasArrangementIntent(const CameraSceneLayout& layout, ZoomExportCanvas canvas,
                                                     const std::optional<ZoomLandscapeLayoutPolicy>& policy);
    // Never empty: ordered, not overlapping, the last run ending at max(duration, 1).
    static std::vector<CanvasSceneRun> canvasSceneRuns(const std::vector<ZoomCameraScene>& scenes,
                                                       double durationSeconds, ZoomExportCanvas canvas,
                                                       const std::optional<ZoomLandscapeLayoutPolicy>& policy,
                                                       std::optional<double> trackSplitFraction,
                                                       const std::optional<ZoomCameraStyle>& baseStyle,
                                                       const PanelStyleResolver& panelStyle = {});
    // cameraFull, hidden or asRecorded for the whole recording: a single scene covering it decides,
    // else the camera events.
    static CameraSceneLayout wholeRecordingLayout(const ZoomCameraTimeline& timeline, const Rect& masterRect,
                                                  double durationSeconds);
    static CameraSceneLayout canvasLayoutIntent(const ZoomCameraTimeline& timeline, const Rect& masterRect,
                                                double durationSeconds, ZoomExportCanvas canvas,
                                                const std::optional<ZoomLandscapeLayoutPolicy>& policy,
                                                std::optional<double> at);
    static bool canvasSceneReflowUsesStack(const std::vector<ZoomCameraScene>& scenes, double durationSeconds,
                                           ZoomExportCanvas canvas,
                                           const std::optional<ZoomLandscapeLayoutPolicy>& policy);

    static bool isSplitIntent(const CameraSceneLayout& layout);
    static bool isStageIntent(const CameraSceneLayout& layout);
};

}  // namespace doziv
