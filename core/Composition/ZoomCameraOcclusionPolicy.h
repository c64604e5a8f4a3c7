#pragma once
#include "ZoomTimeline/ZoomCameraTimeline.h"
#include "ZoomTimeline/ZoomRenderBuildPolicy.h"

namespace doziv {

// How the camera bubble reacts where it would cover zoomed content.
struct ZoomCameraOcclusionPolicy {
    enum class ResolvedEffect { none, fade, shrink };

    // Off the original canvas there is no effect. Otherwise the track's occlusion mode decides; a track
    // without a zoom response (a legacy track) follows the legacy switches.
    static ResolvedEffect resolvedEffect(const ZoomCameraTimeline& timeline, bool allowedOnCanvas,
                                         bool autoHideEnabled, bool shrinkModeEnabled,
                                         bool legacyTimelineUsesShrink);
    static ResolvedEffect resolvedEffect(const ZoomCameraTimeline& timeline, bool allowedOnCanvas,
                                         const ZoomRenderBuildPolicy& policy);
    // The bubble layout follows the zooms: asked by the track, for a legacy track or in shrink mode.
    static bool requestsDodge(const ZoomCameraTimeline& timeline);
};

}  // namespace doziv
