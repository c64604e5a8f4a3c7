#include "Composition/ZoomCameraSceneStage.h"

#include "Composition/ZoomCameraOcclusionPolicy.h"
#include "Composition/ZoomCanvasReflow.h"
#include "Composition/ZoomRenderSegments.h"

#include <algorithm>

namespace doziv {

ZoomCameraSceneStage::Output ZoomCameraSceneStage::run(const Input& input) {
    const auto& policy = input.buildPolicy;
    const auto& services = input.services;
    const bool original = input.effectiveCanvas == ZoomExportCanvas::original;
    const bool cinematic = policy.value(ZoomRenderBuildPolicy::cinematicSceneTransitionsEnabled);
    const double geometryTimeOffset =
        ZoomCameraLayerPlan::anchorOf(input.cameraLayer.masterSessionStartSeconds).seconds();
    const ZoomCameraTimeline& recorded = input.cameraLayer.timeline;

    Output output;
    output.cameraLayer = input.cameraLayer;
    ZoomCameraTimeline& track = output.cameraLayer.timeline;
    std::optional<ZoomScreenLayoutTimeline> layout = input.screenLayout;

    if (!original) {
        ZoomCanvasReflow::Input reflow;
        reflow.renderSize = input.renderSize;
        reflow.masterRect = input.masterRect;
        reflow.timeline = track;
        reflow.durationSeconds = input.contentDurationSeconds;
        reflow.geometryTimeOffset = geometryTimeOffset;
        reflow.stackPosition = input.stackPosition;
        reflow.stackFraction = input.stackFraction;
        reflow.screenFill = input.screenFillsCard;
        reflow.exportCanvas = input.effectiveCanvas;
        reflow.landscapeLayoutPolicy = input.landscapeLayoutPolicy;
        reflow.includeCameraEvents = true;
        reflow.style = input.style;
        reflow.buildPolicy = policy;
        reflow.stageGeometry = services.stageGeometry;
        reflow.panelStyle = services.panelStyle;
        reflow.emitMove = services.emitMove;
        auto result = ZoomCanvasReflow::canvasReflow(reflow);
        track = std::move(result.timeline);
        layout = std::move(result.screenLayout);
    } else if (policy.value(ZoomRenderBuildPolicy::cameraScenesEnabled) && track.scenes &&
               !track.scenes->empty() && services.compile) {
        const auto& landscape = input.landscapeLayoutPolicy;
        if (landscape && *landscape == ZoomLandscapeLayoutPolicy::splitStageV1 &&
            services.normalizedOriginalTimeline)
            track = services.normalizedOriginalTimeline(track, input.masterRect);
        auto compiled =
            services.compile({track, input.masterRect, geometryTimeOffset, cinematic,
                              input.contentDurationSeconds, input.style.stageInsetMultiplier, layout});
        track = std::move(compiled.timeline);
        if (!compiled.screenLayout.spans().empty()) layout = std::move(compiled.screenLayout);
        output.protectedWindows = std::move(compiled.geometryTransitionWindows);
    }

    if (layout && !layout->spans().empty() &&
        (!original || policy.value(ZoomRenderBuildPolicy::cameraSceneLayoutsEnabled)))
        output.screenLayout = std::move(layout);

    if (original && ZoomCameraOcclusionPolicy::requestsDodge(track) && services.applyLayoutFollowsZoom) {
        auto followed = services.applyLayoutFollowsZoom({track, recorded, input.segments, input.masterRect,
                                                         geometryTimeOffset, input.reduceMotion, cinematic,
                                                         output.protectedWindows, output.screenLayout});
        track = std::move(followed.timeline);
        output.bubbleOcclusionExcludedWindows = std::move(followed.occlusionExcludedWindows);
    }

    using Effect = ZoomCameraOcclusionPolicy::ResolvedEffect;
    const auto effect = ZoomCameraOcclusionPolicy::resolvedEffect(track, original, policy);
    output.bubbleAutoHide = effect == Effect::fade;
    output.bubbleOcclusionShrink = effect == Effect::shrink;
    output.overlayTimeline = ZoomRenderSegments::resolvedOverlayTimeline(
        input.overlayTimeline, input.style.blurredBackdrop, input.effectiveCanvas, policy);
    output.bubbleCanMove = original;
    return output;
}

}  // namespace doziv
