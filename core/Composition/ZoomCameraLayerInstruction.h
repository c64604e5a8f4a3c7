#pragma once
#include "Composition/AffineTransform.h"
#include "Composition/CompositionInstruction.h"
#include "Composition/CompositorRenderStyle.h"
#include "Composition/ZoomExportCanvas.h"
#include "Composition/ZoomScreenLayoutTimeline.h"
#include "Composition/ZoomSourceCropStage.h"
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"
#include "ZoomTimeline/ZoomCanvasFraming.h"
#include "ZoomTimeline/ZoomHighlightRegion.h"
#include "ZoomTimeline/ZoomRedactionRegion.h"
#include "ZoomTimeline/ZoomRenderBuildPolicy.h"
#include "ZoomTimeline/ZoomSegment.h"
#include "ZoomTimeline/ZoomTimelineInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace doziv {

class VideoFrame;
class ZoomCaptionFrameRenderer;

// The immutable per-time-range input of the frame compositor, filled by the composition builder.
class ZoomCameraLayerInstruction : public CompositionInstruction {
public:
    struct Fields {
        double start = 0, end = 0;  // composition seconds, [start, end)
        int32_t screenTrackID = 1;
        int32_t cameraTrackID = 0;  // 0: no camera
        Rect masterRect;
        Size outputSize;
        bool reduceMotion = false;
        ZoomCameraTimeline cameraTimeline;
        CompositorRenderStyle style;
        double geometryTimeOffset = 0;
        // The zoom crop (master space) at a composition time; the whole master when absent.
        std::function<Rect(double)> zoomCrop;
        // Shown while no screen or camera frame has arrived yet.
        std::shared_ptr<const VideoFrame> headFallbackFrame, cameraHeadFallbackFrame;
        bool bubbleAutoHide = false;
        bool bubbleOcclusionShrink = false;
        std::vector<std::pair<double, double>> bubbleOcclusionExcludedWindows;
        std::vector<std::pair<double, double>> bubbleCoveringWindows;
        // A wallpaper or picture backdrop already drawn at the output size.
        std::shared_ptr<const VideoFrame> preparedBackdropImage;

        std::vector<ZoomSegment> segments;  // put in start order by the instruction
        Size naturalSize;
        AffineTransform preferredTransform;
        std::optional<ZoomRenderBuildPolicy> buildPolicy;
        std::optional<ZoomScreenLayoutTimeline> screenLayout;
        std::vector<ZoomRedactionRegion> redactions;
        std::vector<ZoomHighlightRegion> highlights;
        bool screenFillsCard = false;
        std::optional<ZoomCanvasFraming> canvasFraming;
        std::optional<Rect> cameraContentRect;  // the picture inside bars burnt into the camera frame
        std::optional<ZoomTimelineInfo> overlayTimeline;
        double contentDurationSeconds = 0;
        std::optional<ZoomSourceCropStage> sourceCropStage;
        std::shared_ptr<const ZoomCaptionFrameRenderer> captionRenderer;
        // The canvas the composition was built for: a rebuild lays the camera out for the same one.
        ZoomExportCanvas exportCanvas = ZoomExportCanvas::original;
    };

    // The camera events are put in time order once here, so per-frame lookups can search them; the
    // segments are put in start order; the windows in which the screen layout itself moves the screen
    // join the excluded windows.
    explicit ZoomCameraLayerInstruction(Fields fields);

    const Fields& fields() const { return fields_; }
    double start() const override { return fields_.start; }
    double end() const override { return fields_.end; }
    // The compositor always draws every frame itself: no post-processing, no passthrough track.
    static constexpr bool enablePostProcessing = false;
    static constexpr bool containsTweening = true;
    static constexpr int32_t passthroughTrackID = 0;
    // The screen track first, then the camera track when there is one.
    std::vector<int32_t> requiredSourceTrackIDs() const;
    Rect cropAt(double time) const;

private:
    Fields fields_;
};

}  // namespace doziv
