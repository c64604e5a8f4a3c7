#include "Composition/ZoomCameraLayerComposition.h"

#include "Composition/ZoomCameraLayerInstruction.h"
#include "Composition/ZoomCameraLayerPlan.h"
#include "Composition/ZoomRenderTiming.h"
#include "Utilities/Log.h"

namespace doziv {

ZoomVideoComposition ZoomCameraLayerComposition::build(Input input) {
    const MediaTime anchor = ZoomCameraLayerPlan::anchorOf(input.masterSessionStartSeconds);
    const MediaTime content = input.contentDuration.value_or(input.compositionDuration);

    ZoomCameraLayerInstruction::Fields f;
    f.start = 0;
    f.end = input.compositionDuration.seconds();
    f.screenTrackID = input.screenTrackID;
    f.cameraTrackID = input.cameraTrackID;
    f.segments = std::move(input.segments);
    f.masterRect = input.masterRect;
    f.outputSize = input.outputSize;
    f.naturalSize = input.naturalSize;
    f.preferredTransform = input.preferredTransform;
    f.reduceMotion = input.reduceMotion;
    f.cameraTimeline = std::move(input.cameraTimeline);
    f.style = std::move(input.style);
    f.geometryTimeOffset = anchor.seconds();
    f.zoomCrop = std::move(input.zoomCrop);
    f.headFallbackFrame = std::move(input.headFallbackFrame);
    // A camera still is only ever shown with a camera track.
    if (input.cameraTrackID != 0) f.cameraHeadFallbackFrame = std::move(input.cameraHeadFallbackFrame);
    f.bubbleAutoHide = input.bubbleAutoHide;
    f.bubbleOcclusionShrink = input.bubbleOcclusionShrink;
    f.bubbleOcclusionExcludedWindows = std::move(input.bubbleOcclusionExcludedWindows);
    // The bubble dodges only a camera that is drawn, and only when it fades, or shrinks on a legacy
    // track or one whose layout follows the zooms.
    const bool dodges = input.bubbleAutoHide ||
                        (input.bubbleOcclusionShrink &&
                         (!f.cameraTimeline.zoomResponse || f.cameraTimeline.layoutFollowsZoom == true));
    if (input.cameraTrackID != 0 && dodges) f.bubbleCoveringWindows = std::move(input.bubbleCoveringWindows);
    f.preparedBackdropImage = std::move(input.preparedBackdropImage);
    f.buildPolicy = input.buildPolicy;
    f.screenLayout = std::move(input.screenLayout);
    f.redactions = std::move(input.redactions);
    f.highlights = std::move(input.highlights);
    f.screenFillsCard = input.screenFillsCard;
    f.canvasFraming = std::move(input.canvasFraming);
    f.cameraContentRect = input.cameraContentRect;
    f.overlayTimeline = std::move(input.overlayTimeline);
    f.contentDurationSeconds = content.seconds();
    f.sourceCropStage = input.sourceCropStage;
    f.captionRenderer = std::move(input.captionRenderer);
    f.exportCanvas = input.exportCanvas;
    const bool overlays = f.overlayTimeline.has_value();

    ZoomVideoComposition composition;
    composition.usesCameraLayerCompositor = true;
    composition.frameDuration =
        input.frameDuration.isValid() ? input.frameDuration : ZoomRenderTiming::frameDuration(input.fps);
    composition.renderSize = input.outputSize;
    composition.instructions.push_back(std::make_shared<const ZoomCameraLayerInstruction>(std::move(f)));
    if (overlays)
        logInfo("ZoomVideoCompositionBuilder",
                "Camera-layer composition: cursor overlays drawn by the compositor");
    logInfo("ZoomVideoCompositionBuilder", "Camera layer composition active (anchor offset: {:.3f}s)",
            anchor.seconds());
    return composition;
}

}  // namespace doziv
