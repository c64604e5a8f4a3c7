#include "Composition/ZoomVideoCompositionRebuilds.h"

#include "Composition/ZoomCameraLayerInstruction.h"
#include "Composition/ZoomCameraOcclusionPolicy.h"
#include "Composition/ZoomCanvasFramingGeometry.h"
#include "Composition/ZoomSourceCropRemap.h"

namespace doziv {

namespace {

using Fields = ZoomCameraLayerInstruction::Fields;

// The one camera-layer instruction of a composition this rebuild may edit.
const ZoomCameraLayerInstruction* editableInstruction(const ZoomVideoComposition& current,
                                                      const ZoomRenderBuildPolicy& policy) {
    if (current.instructions.size() != 1) return nullptr;
    const auto* instruction = dynamic_cast<const ZoomCameraLayerInstruction*>(current.instructions[0].get());
    if (!instruction) return nullptr;
    if (!instruction->fields().buildPolicy || !(*instruction->fields().buildPolicy == policy)) return nullptr;
    if (current.hasAnimationTool) return nullptr;
    return instruction;
}

ZoomVideoComposition rebuilt(const ZoomVideoComposition& current, Fields fields) {
    ZoomVideoComposition composition;
    composition.usesCameraLayerCompositor = true;
    composition.frameDuration = current.frameDuration;
    composition.renderSize = current.renderSize;
    composition.instructions.push_back(std::make_shared<const ZoomCameraLayerInstruction>(std::move(fields)));
    return composition;
}

}  // namespace

std::optional<ZoomVideoComposition> ZoomVideoCompositionRebuilds::rebuildCameraLayerVideoComposition(
    const ZoomVideoComposition& current, const ZoomCameraTimeline& cameraTimeline,
    const std::optional<ZoomScreenLayoutTimeline>& baseScreenLayout,
    const std::optional<ZoomLandscapeLayoutPolicy>& landscapeLayoutPolicy, const CanvasContext& canvas,
    const ZoomRenderBuildPolicy& policy, const CameraSceneServices& services) {
    const auto* instruction = editableInstruction(current, policy);
    if (!instruction) return std::nullopt;
    const Fields& f = instruction->fields();
    if (f.cameraTrackID == 0) return std::nullopt;
    // A camera laid out for one canvas must not be compiled for another: the caller names the canvas,
    // and a composition built for a different one goes back through the full build.
    if (canvas.exportCanvas != f.exportCanvas) return std::nullopt;

    ZoomCameraTimeline working = cameraTimeline;
    if (f.sourceCropStage)
        working = ZoomSourceCropRemap::remappedCameraTimeline(working, f.sourceCropStage->cropInRaw);
    std::optional<ZoomScreenLayoutTimeline> base = baseScreenLayout;
    if (base && f.sourceCropStage)
        base = ZoomSourceCropRemap::remappedScreenLayout(*base, f.sourceCropStage->cropInRaw);
    const bool cinematic = policy.value(ZoomRenderBuildPolicy::cinematicSceneTransitionsEnabled);

    Fields next = f;
    next.buildPolicy = policy;
    if (f.exportCanvas != ZoomExportCanvas::original) {
        ZoomCanvasReflow::Input reflow;
        reflow.renderSize = f.outputSize;
        reflow.masterRect = f.masterRect;
        reflow.timeline = working;
        reflow.durationSeconds = f.contentDurationSeconds;
        reflow.geometryTimeOffset = f.geometryTimeOffset;
        reflow.stackPosition = canvas.stackPosition;
        reflow.stackFraction = canvas.stackFraction;
        reflow.screenFill = f.screenFillsCard;
        reflow.exportCanvas = f.exportCanvas;
        reflow.landscapeLayoutPolicy = landscapeLayoutPolicy;
        reflow.includeCameraEvents = true;
        reflow.style = f.style;
        reflow.buildPolicy = policy;
        reflow.stageGeometry = services.stageGeometry;
        reflow.panelStyle = services.panelStyle;
        reflow.emitMove = services.emitMove;
        auto result = ZoomCanvasReflow::canvasReflow(reflow);
        next.cameraTimeline = std::move(result.timeline);
        next.screenLayout = std::move(result.screenLayout);
        // As in the full build, the bubble's occlusion handling belongs to the original canvas only.
        next.bubbleAutoHide = false;
        next.bubbleOcclusionShrink = false;
        next.bubbleOcclusionExcludedWindows.clear();
        next.bubbleCoveringWindows.clear();
        return rebuilt(current, std::move(next));
    }

    if (landscapeLayoutPolicy && *landscapeLayoutPolicy == ZoomLandscapeLayoutPolicy::splitStageV1 &&
        services.normalizedOriginalTimeline)
        working = services.normalizedOriginalTimeline(working, f.masterRect);
    const ZoomCameraTimeline recorded = working;

    std::vector<std::pair<double, double>> protectedWindows;
    std::optional<ZoomScreenLayoutTimeline> candidate = base;
    if (policy.value(ZoomRenderBuildPolicy::cameraScenesEnabled) && working.scenes &&
        !working.scenes->empty() && services.compile) {
        const std::optional<double> videoDuration =
            f.contentDurationSeconds > 0 ? std::optional(f.contentDurationSeconds) : std::nullopt;
        auto compiled = services.compile({working, f.masterRect, f.geometryTimeOffset, cinematic,
                                          videoDuration, f.style.stageInsetMultiplier, base});
        working = std::move(compiled.timeline);
        protectedWindows = std::move(compiled.geometryTransitionWindows);
        if (!compiled.screenLayout.spans().empty()) candidate = std::move(compiled.screenLayout);
    }
    std::optional<ZoomScreenLayoutTimeline> layout;
    if (policy.value(ZoomRenderBuildPolicy::cameraSceneLayoutsEnabled) && candidate &&
        !candidate->spans().empty())
        layout = std::move(candidate);

    std::vector<std::pair<double, double>> excluded;
    if (ZoomCameraOcclusionPolicy::requestsDodge(working) && services.applyLayoutFollowsZoom) {
        auto followed = services.applyLayoutFollowsZoom({working, recorded, f.segments, f.masterRect,
                                                         f.geometryTimeOffset, f.reduceMotion, cinematic,
                                                         protectedWindows, layout});
        working = std::move(followed.timeline);
        excluded = std::move(followed.occlusionExcludedWindows);
    }
    // The rebuild keeps the canvas it was built for, here the original one, where the effect is allowed.
    using Effect = ZoomCameraOcclusionPolicy::ResolvedEffect;
    const auto effect = ZoomCameraOcclusionPolicy::resolvedEffect(working, true, policy);
    next.cameraTimeline = std::move(working);
    next.screenLayout = std::move(layout);
    next.bubbleAutoHide = effect == Effect::fade;
    next.bubbleOcclusionShrink = effect == Effect::shrink;
    next.bubbleOcclusionExcludedWindows = std::move(excluded);
    // The covering windows come with the occlusion planning of the build; without an effect there are none.
    if (!next.bubbleAutoHide && !next.bubbleOcclusionShrink) next.bubbleCoveringWindows.clear();
    return rebuilt(current, std::move(next));
}

std::optional<ZoomVideoComposition> ZoomVideoCompositionRebuilds::rebuildRedactionsVideoComposition(
    const ZoomVideoComposition& current, const std::vector<ZoomRedactionRegion>& redactions,
    const std::optional<std::vector<ZoomHighlightRegion>>& highlights, const ZoomRenderBuildPolicy& policy) {
    const auto* instruction = editableInstruction(current, policy);
    if (!instruction) return std::nullopt;
    const Fields& f = instruction->fields();
    Fields next = f;
    next.buildPolicy = policy;
    const auto& stage = f.sourceCropStage;
    next.redactions =
        stage ? ZoomSourceCropRemap::remappedRedactions(redactions, stage->cropInRaw) : redactions;
    if (highlights)
        next.highlights =
            stage ? ZoomSourceCropRemap::remappedHighlights(*highlights, stage->cropInRaw) : *highlights;
    return rebuilt(current, std::move(next));
}

std::optional<ZoomVideoComposition> ZoomVideoCompositionRebuilds::rebuildCaptionsVideoComposition(
    const ZoomVideoComposition& current, const std::optional<ZoomCaptionTrack>& captions,
    ZoomExportCanvas exportCanvas, const ZoomRenderBuildPolicy& policy,
    const CaptionRendererFactory& makeRenderer) {
    const auto* instruction = editableInstruction(current, policy);
    if (!instruction) return std::nullopt;
    Fields next = instruction->fields();
    next.buildPolicy = policy;
    next.captionRenderer = makeRenderer ? makeRenderer(captions, exportCanvas) : nullptr;
    return rebuilt(current, std::move(next));
}

std::optional<ZoomVideoComposition> ZoomVideoCompositionRebuilds::rebuildCanvasFramingVideoComposition(
    const ZoomVideoComposition& current, const std::optional<ZoomCanvasFraming>& framing,
    const ZoomRenderBuildPolicy& policy) {
    const auto* instruction = editableInstruction(current, policy);
    if (!instruction || !instruction->fields().screenFillsCard) return std::nullopt;
    Fields next = instruction->fields();
    next.buildPolicy = policy;
    next.canvasFraming = ZoomCanvasFramingGeometry::resolvedCanvasFraming(framing, policy);
    return rebuilt(current, std::move(next));
}

}  // namespace doziv
