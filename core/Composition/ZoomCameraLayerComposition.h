#pragma once
#include "Composition/AffineTransform.h"
#include "Composition/CompositorRenderStyle.h"
#include "Composition/ZoomExportCanvas.h"
#include "Composition/ZoomScreenLayoutTimeline.h"
#include "Composition/ZoomSourceCropStage.h"
#include "Composition/ZoomVideoComposition.h"
#include "Utilities/Geometry.h"
#include "Utilities/MediaTime.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"
#include "ZoomTimeline/ZoomCanvasFraming.h"
#include "ZoomTimeline/ZoomHighlightRegion.h"
#include "ZoomTimeline/ZoomRedactionRegion.h"
#include "ZoomTimeline/ZoomRenderBuildPolicy.h"
#include "ZoomTimeline/ZoomSegment.h"
#include "ZoomTimeline/ZoomTimelineInfo.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace doziv {

class VideoFrame;
class ZoomCaptionFrameRenderer;

// The video composition of a recording with a camera layer, once its tracks are in place: one
// instruction carrying everything the camera-layer compositor draws each frame from.
struct ZoomCameraLayerComposition {
    struct Input {
        int32_t screenTrackID = 1;
        int32_t cameraTrackID = 0;  // 0: no camera track (no placement in the camera timeline)
        std::vector<ZoomSegment> segments;
        Rect masterRect;
        Size outputSize;
        Size naturalSize;
        AffineTransform preferredTransform;
        MediaTime compositionDuration;             // after any tail extension
        std::optional<MediaTime> contentDuration;  // the delivery's; the composition's when absent
        double fps = 30;
        MediaTime frameDuration;  // an invalid one: the render timing's for `fps`
        bool reduceMotion = false;
        CompositorRenderStyle style;
        ZoomCameraTimeline cameraTimeline;
        double masterSessionStartSeconds = 0;
        std::optional<ZoomTimelineInfo> overlayTimeline;
        std::shared_ptr<const VideoFrame> headFallbackFrame, cameraHeadFallbackFrame, preparedBackdropImage;
        std::optional<ZoomScreenLayoutTimeline> screenLayout;
        bool bubbleAutoHide = false;
        bool bubbleOcclusionShrink = false;
        std::vector<std::pair<double, double>> bubbleOcclusionExcludedWindows;
        std::vector<std::pair<double, double>> bubbleCoveringWindows;
        std::vector<ZoomRedactionRegion> redactions;
        std::vector<ZoomHighlightRegion> highlights;
        bool screenFillsCard = false;
        std::optional<ZoomCanvasFraming> canvasFraming;
        std::optional<Rect> cameraContentRect;
        std::shared_ptr<const ZoomCaptionFrameRenderer> captionRenderer;
        std::optional<ZoomSourceCropStage> sourceCropStage;
        ZoomExportCanvas exportCanvas = ZoomExportCanvas::original;
        ZoomRenderBuildPolicy buildPolicy{std::array<bool, ZoomRenderBuildPolicy::switchCount>{},
                                          ZoomRenderBuildPolicy::currentSceneMotionIdentity};
        std::function<Rect(double)> zoomCrop;
    };

    static ZoomVideoComposition build(Input input);
};

}  // namespace doziv
