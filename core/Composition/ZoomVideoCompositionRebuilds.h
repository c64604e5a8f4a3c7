#pragma once
#include "Composition/ZoomCameraSceneServices.h"
#include "Composition/ZoomCanvasLayoutPlanner.h"
#include "Composition/ZoomCanvasReflow.h"
#include "Composition/ZoomExportCanvas.h"
#include "Composition/ZoomScreenLayoutTimeline.h"
#include "Composition/ZoomVideoComposition.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"
#include "ZoomTimeline/ZoomCanvasFraming.h"
#include "ZoomTimeline/ZoomCaptionTrack.h"
#include "ZoomTimeline/ZoomHighlightRegion.h"
#include "ZoomTimeline/ZoomRedactionRegion.h"
#include "ZoomTimeline/ZoomRenderBuildPolicy.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace doziv {

class ZoomCaptionFrameRenderer;
class ZoomCameraLayerInstruction;

// New video compositions that differ from the one the preview shows in one channel of its single
// camera-layer instruction, so a one-channel edit is shown without the full build. Each refuses
// (returns none) a composition it cannot edit that way: not exactly one camera-layer instruction, a
// different build policy, or an animation layer.
struct ZoomVideoCompositionRebuilds {
    using CameraSceneServices = ZoomCameraSceneServices;

    // How the camera is laid out on the export canvas the composition was built for. A composition
    // built for another canvas than the original is rebuilt only with its own canvas.
    struct CanvasContext {
        ZoomExportCanvas exportCanvas = ZoomExportCanvas::original;
        std::optional<ZoomCanvasLayoutPlanner::StackPosition> stackPosition;
        std::optional<double> stackFraction;
    };

    using CaptionRendererFactory = std::function<std::shared_ptr<const ZoomCaptionFrameRenderer>(
        const std::optional<ZoomCaptionTrack>&, ZoomExportCanvas)>;

    // Refuses a screen-only instruction, and a composition built for another canvas than `canvas`.
    static std::optional<ZoomVideoComposition> rebuildCameraLayerVideoComposition(
        const ZoomVideoComposition& current, const ZoomCameraTimeline& cameraTimeline,
        const std::optional<ZoomScreenLayoutTimeline>& baseScreenLayout,
        const std::optional<ZoomLandscapeLayoutPolicy>& landscapeLayoutPolicy, const CanvasContext& canvas,
        const ZoomRenderBuildPolicy& buildPolicy, const CameraSceneServices& services = {});
    // Masks in the uncropped master's coordinates; highlights stay as they are when none are given.
    static std::optional<ZoomVideoComposition> rebuildRedactionsVideoComposition(
        const ZoomVideoComposition& current, const std::vector<ZoomRedactionRegion>& redactions,
        const std::optional<std::vector<ZoomHighlightRegion>>& highlights,
        const ZoomRenderBuildPolicy& buildPolicy);
    // The caption renderer is made for the canvas the caller names, never one guessed from sizes.
    static std::optional<ZoomVideoComposition> rebuildCaptionsVideoComposition(
        const ZoomVideoComposition& current, const std::optional<ZoomCaptionTrack>& captions,
        ZoomExportCanvas exportCanvas, const ZoomRenderBuildPolicy& buildPolicy,
        const CaptionRendererFactory& makeRenderer);
    // Refuses an instruction whose screen does not fill its card.
    static std::optional<ZoomVideoComposition> rebuildCanvasFramingVideoComposition(
        const ZoomVideoComposition& current, const std::optional<ZoomCanvasFraming>& framing,
        const ZoomRenderBuildPolicy& buildPolicy);
};

}  // namespace doziv
