#pragma once
#include "Composition/AffineTransform.h"
#include "Composition/ZoomVideoComposition.h"
#include "Utilities/Geometry.h"
#include "Utilities/MediaTime.h"
#include "ZoomTimeline/ZoomSegment.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace doziv {

// The original canvas without per-frame drawing: one layer whose transform follows the zoom crop, set
// only on the frames around zoom segments plus a base transform after each run, not once per frame.
struct ZoomTransformOnlyComposition {
    static constexpr int32_t transformTimeScale = 600;

    // Closed runs of output frame indices (frame i starts at i ÷ fps), ascending and disjoint.
    using FrameRuns = std::vector<std::pair<int64_t, int64_t>>;
    // The zoom crop (master space, soft motion) at a time, given the segments in start order; the
    // automatic-zoom crop evaluator's when absent.
    using CropProvider = std::function<Rect(double time, const std::vector<ZoomSegment>& sortedSegments)>;

    struct Input {
        int32_t trackID = 1;
        std::vector<ZoomSegment> segments;  // render segments, in the cropped space
        Rect masterRect;                    // the cropped space
        Size outputSize;
        AffineTransform preferredTransform;
        MediaTime duration;
        double fps = 30;
        MediaTime frameDuration;  // an invalid one: the render timing's for `fps`
        bool reduceMotion = false;
        Point sourceCropOffset;  // the source crop's origin in raw track pixels; zero without one
        CropProvider zoomCrop;
    };

    // The frames that need a transform: frame 0 and each segment's span (widened by its typing hand-offs)
    // with one frame either side.
    static FrameRuns transformEmissionFrames(const std::vector<ZoomSegment>& segments, int64_t frameCount,
                                             double fps);
    // Puts `rect` (raw master pixels) at the output's origin, fitted without distortion.
    static AffineTransform transformFor(const Rect& rect, const Size& outputSize,
                                        const AffineTransform& preferredTransform);
    static ZoomVideoComposition build(Input input);
};

}  // namespace doziv
