#pragma once
#include "Composition/ZoomCanvasReflow.h"
#include "Composition/ZoomCanvasSceneRuns.h"
#include "Composition/ZoomScreenLayoutTimeline.h"
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"
#include "ZoomTimeline/ZoomSegment.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace doziv {

// The camera scene compiler's services the camera stages call. Each may be absent: its step is then
// skipped (no compilation, no layout following the zooms, no stage normalisation, the stack for stage
// runs, the track's style for panels).
struct ZoomCameraSceneServices {
    using Windows = std::vector<std::pair<double, double>>;

    struct CompileRequest {
        const ZoomCameraTimeline& timeline;
        Rect masterRect;
        double geometryTimeOffset = 0;
        bool cinematic = false;
        std::optional<double> videoDuration;
        double stageInsetScale = 1;
        const std::optional<ZoomScreenLayoutTimeline>& baseScreenLayout;
    };
    struct Compiled {
        ZoomCameraTimeline timeline;
        ZoomScreenLayoutTimeline screenLayout;
        Windows geometryTransitionWindows;
    };
    struct FollowRequest {
        const ZoomCameraTimeline& timeline;
        const ZoomCameraTimeline& recordedTimeline;
        const std::vector<ZoomSegment>& segments;
        Rect masterRect;
        double geometryTimeOffset = 0;
        bool reduceMotion = false;
        bool cinematic = false;
        const Windows& protectedWindows;
        const std::optional<ZoomScreenLayoutTimeline>& screenLayout;  // for the screen placement
    };
    struct Followed {
        ZoomCameraTimeline timeline;
        Windows occlusionExcludedWindows;
    };

    std::function<Compiled(const CompileRequest&)> compile;
    std::function<Followed(const FollowRequest&)> applyLayoutFollowsZoom;
    std::function<ZoomCameraTimeline(const ZoomCameraTimeline&, const Rect& masterRect)>
        normalizedOriginalTimeline;
    ZoomCanvasReflow::StageGeometryResolver stageGeometry;
    ZoomCanvasSceneRuns::PanelStyleResolver panelStyle;
    ZoomCanvasReflow::MoveEmitter emitMove;
};

}  // namespace doziv
