#include "Composition/ZoomScreenOnlyCanvasComposition.h"

#include "Composition/ZoomCameraLayerInstruction.h"
#include "Composition/ZoomCanvasLayoutPlanner.h"
#include "Composition/ZoomRenderTiming.h"

#include <algorithm>
#include <cmath>

namespace doziv {

double ZoomScreenOnlyCanvasComposition::gapFraction(const CompositorRenderStyle& style,
                                                    const std::optional<ZoomCameraTimeline>& cameraTimeline,
                                                    const ZoomRenderBuildPolicy& policy) {
    if (!cameraTimeline) {
        const auto padding = style.screenOnlyCanvasPaddingFraction;
        if (policy.value(ZoomRenderBuildPolicy::unifiedPaddingEnabled) && padding && std::isfinite(*padding))
            return std::clamp(*padding, unifiedPaddingMinimum, unifiedPaddingMaximum);
        return defaultGapFraction;
    }
    const auto padding = cameraTimeline->layoutPaddingFraction;
    if (!policy.value(ZoomRenderBuildPolicy::alignedCanvasStackEnabled) || !padding)
        return defaultGapFraction;
    // A stored NaN would pass through a clamp; it gets the default instead.
    if (std::isnan(*padding)) return defaultGapFraction;
    return std::clamp(*padding, alignedStackPaddingMinimum, alignedStackPaddingMaximum);
}

std::optional<Rect> ZoomScreenOnlyCanvasComposition::screenRect(const Rect& masterRect,
                                                                const Size& renderSize, double gapFraction,
                                                                bool screenFill) {
    const double aspect =
        masterRect.height() > 0 ? masterRect.width() / masterRect.height() : fallbackScreenAspect;
    if (!(aspect > 0) || !(renderSize.width > 1) || !(renderSize.height > 1)) return std::nullopt;
    const double g = std::isnan(gapFraction) ? 0 : std::clamp(gapFraction, 0.0, maximumGapFraction);
    const double inset = g * renderSize.width;
    const Rect card(inset, inset, renderSize.width - 2 * inset, renderSize.height - 2 * inset);
    const Rect canvasRect = screenFill ? card : ZoomCanvasLayoutPlanner::aspectFit(aspect, card);
    return ZoomCanvasLayoutPlanner::masterSpaceRect(canvasRect, renderSize, masterRect);
}

ZoomScreenLayoutTimeline ZoomScreenOnlyCanvasComposition::screenLayout(const std::optional<Rect>& screenRect,
                                                                       double durationSeconds,
                                                                       bool cinematicTransitions) {
    ZoomScreenLayoutSpan span;
    span.start = 0;
    span.end = std::max(durationSeconds, 1.0);
    span.screenRect = screenRect;
    return ZoomScreenLayoutTimeline({span}, cinematicTransitions, {});
}

ZoomCameraTimeline ZoomScreenOnlyCanvasComposition::hiddenCameraTimeline() {
    ZoomCameraTimeline timeline;
    timeline.version = 1;
    timeline.coordinateSpace = std::string(ZoomCameraTimeline::coordinateSpaceName);
    timeline.style = ZoomCameraStyle{};
    timeline.style.shape = "circle";
    timeline.style.cornerRadiusFraction = 0.5;
    timeline.style.borderWidth = 0;
    timeline.style.shadowEnabled = false;
    timeline.mirrored = false;
    ZoomCameraEvent hidden;
    hidden.t = 0;
    hidden.visible = false;
    timeline.events = {hidden};
    return timeline;
}

ZoomVideoComposition ZoomScreenOnlyCanvasComposition::build(Input input) {
    const double seconds = input.duration.seconds();
    const auto rect = screenRect(input.masterRect, input.renderSize, input.gapFraction, input.screenFill);
    auto layout = screenLayout(
        rect, seconds, input.buildPolicy.value(ZoomRenderBuildPolicy::cinematicSceneTransitionsEnabled));

    ZoomCameraLayerInstruction::Fields fields;
    fields.start = 0;
    fields.end = seconds;
    fields.screenTrackID = input.screenTrackID;
    fields.cameraTrackID = 0;
    fields.segments = std::move(input.segments);
    fields.masterRect = input.masterRect;
    fields.outputSize = input.renderSize;
    fields.naturalSize = input.naturalSize;
    fields.preferredTransform = input.preferredTransform;
    fields.reduceMotion = input.reduceMotion;
    fields.buildPolicy = input.buildPolicy;
    fields.cameraTimeline = hiddenCameraTimeline();
    fields.style = std::move(input.style);
    fields.geometryTimeOffset = 0;
    fields.zoomCrop = std::move(input.zoomCrop);
    fields.bubbleAutoHide = false;
    fields.bubbleOcclusionShrink = false;
    // The instruction adds the layout's managed placement windows to the (empty) given ones.
    fields.screenLayout = std::move(layout);
    fields.redactions = std::move(input.redactions);
    fields.highlights = std::move(input.highlights);
    fields.preparedBackdropImage = std::move(input.preparedBackdropImage);
    fields.screenFillsCard = input.screenFill;
    fields.canvasFraming = std::move(input.canvasFraming);
    fields.overlayTimeline = std::move(input.overlayTimeline);
    fields.contentDurationSeconds = 0;

    ZoomVideoComposition composition;
    composition.usesCameraLayerCompositor = true;
    composition.frameDuration =
        input.frameDuration.isValid() ? input.frameDuration : ZoomRenderTiming::frameDuration(input.fps);
    composition.renderSize = input.renderSize;
    composition.instructions.push_back(std::make_shared<const ZoomCameraLayerInstruction>(std::move(fields)));
    return composition;
}

}  // namespace doziv
