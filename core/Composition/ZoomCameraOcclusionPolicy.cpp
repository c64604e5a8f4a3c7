#include "Composition/ZoomCameraOcclusionPolicy.h"

namespace doziv {

ZoomCameraOcclusionPolicy::ResolvedEffect ZoomCameraOcclusionPolicy::resolvedEffect(
    const ZoomCameraTimeline& timeline, bool allowedOnCanvas, bool autoHideEnabled, bool shrinkModeEnabled,
    bool legacyTimelineUsesShrink) {
    if (!allowedOnCanvas) return ResolvedEffect::none;
    const bool legacy = !timeline.zoomResponse;
    const auto fadeOrNone = autoHideEnabled ? ResolvedEffect::fade : ResolvedEffect::none;
    const auto shrinkOrFade = shrinkModeEnabled ? ResolvedEffect::shrink : ResolvedEffect::fade;
    const auto& mode = timeline.zoomOcclusionMode;
    if (!mode) {
        if (!legacy) return ResolvedEffect::none;
        return legacyTimelineUsesShrink ? shrinkOrFade : fadeOrNone;
    }
    if (*mode == "none") return ResolvedEffect::none;
    if (*mode == "shrink") return shrinkOrFade;
    return legacy ? fadeOrNone : ResolvedEffect::none;
}

ZoomCameraOcclusionPolicy::ResolvedEffect ZoomCameraOcclusionPolicy::resolvedEffect(
    const ZoomCameraTimeline& timeline, bool allowedOnCanvas, const ZoomRenderBuildPolicy& policy) {
    return resolvedEffect(timeline, allowedOnCanvas,
                          policy.value(ZoomRenderBuildPolicy::bubbleAutoHideEnabled),
                          policy.value(ZoomRenderBuildPolicy::bubbleShrinkEnabled),
                          policy.value(ZoomRenderBuildPolicy::legacyCameraUsesShrink));
}

bool ZoomCameraOcclusionPolicy::requestsDodge(const ZoomCameraTimeline& timeline) {
    return timeline.layoutFollowsZoom == true &&
           (!timeline.zoomResponse || timeline.zoomOcclusionMode == "shrink");
}

}  // namespace doziv
