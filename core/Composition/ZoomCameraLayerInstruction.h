#pragma once
#include "Composition/CompositionInstruction.h"
#include "Composition/CompositorRenderStyle.h"
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace doziv {

class VideoFrame;

// The immutable per-time-range input of the frame compositor, filled by the composition builder. Only
// what drawing reads is here so far; the builder's other fields join as it grows.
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
    };

    // The camera events are put in time order once here, so per-frame lookups can search them.
    explicit ZoomCameraLayerInstruction(Fields fields);

    const Fields& fields() const { return fields_; }
    double start() const override { return fields_.start; }
    double end() const override { return fields_.end; }
    // The screen track first, then the camera track when there is one.
    std::vector<int32_t> requiredSourceTrackIDs() const;
    Rect cropAt(double time) const;

private:
    Fields fields_;
};

}  // namespace doziv
