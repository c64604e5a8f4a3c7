#pragma once
#include "Composition/AffineTransform.h"
#include "Composition/CompositorRenderStyle.h"
#include "Composition/ZoomScreenLayoutTimeline.h"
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
#include <vector>

namespace doziv {

class VideoFrame;

// A recording drawn on an export canvas without a camera: the screen as a card on a backdrop, every
// frame drawn by the camera-layer compositor from one instruction whose camera stays hidden and whose
// screen layout is a single span placing the card.
struct ZoomScreenOnlyCanvasComposition {
    static constexpr double defaultGapFraction = 0.035;
    static constexpr double unifiedPaddingMinimum = 0.01, unifiedPaddingMaximum = 0.25;
    static constexpr double alignedStackPaddingMinimum = 0.02, alignedStackPaddingMaximum = 0.08;
    static constexpr double maximumGapFraction = 0.25;
    static constexpr double fallbackScreenAspect = 16.0 / 9.0;

    struct Input {
        int32_t screenTrackID = 1;
        std::vector<ZoomSegment> segments;  // render segments
        Rect masterRect;
        Size renderSize;
        Size naturalSize;
        AffineTransform preferredTransform;
        MediaTime duration;
        double fps = 30;          // the render rate
        MediaTime frameDuration;  // an invalid one: the render timing's for `fps`
        bool reduceMotion = false;
        CompositorRenderStyle style;
        std::vector<ZoomRedactionRegion> redactions;
        std::vector<ZoomHighlightRegion> highlights;
        bool screenFill = false;
        std::optional<ZoomCanvasFraming> canvasFraming;
        double gapFraction = defaultGapFraction;
        std::optional<ZoomTimelineInfo> overlayTimeline;
        ZoomRenderBuildPolicy buildPolicy{std::array<bool, ZoomRenderBuildPolicy::switchCount>{},
                                          ZoomRenderBuildPolicy::currentSceneMotionIdentity};
        // The wallpaper or picture backdrop at the render size, when the style has one.
        std::shared_ptr<const VideoFrame> preparedBackdropImage;
        // The zoom crop (master space) at a composition time.
        std::function<Rect(double)> zoomCrop;
    };

    // The card's margin as a share of the canvas width; the framing geometry and the studio's unified
    // padding use the same value.
    static double gapFraction(const CompositorRenderStyle& style,
                              const std::optional<ZoomCameraTimeline>& cameraTimeline,
                              const ZoomRenderBuildPolicy& policy);
    // Where the card puts the screen, in master space; none when the canvas is degenerate.
    static std::optional<Rect> screenRect(const Rect& masterRect, const Size& renderSize, double gapFraction,
                                          bool screenFill);
    static ZoomScreenLayoutTimeline screenLayout(const std::optional<Rect>& screenRect,
                                                 double durationSeconds, bool cinematicTransitions);
    // A camera track that keeps the bubble hidden from the first instant.
    static ZoomCameraTimeline hiddenCameraTimeline();

    static ZoomVideoComposition build(Input input);
};

}  // namespace doziv
