#pragma once
#include "Composition/ZoomScreenLayoutTimeline.h"
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"
#include "ZoomTimeline/ZoomHighlightRegion.h"
#include "ZoomTimeline/ZoomRedactionRegion.h"
#include "ZoomTimeline/ZoomSegment.h"
#include "ZoomTimeline/ZoomTimelineInfo.h"

#include <vector>

namespace doziv {

// Moves each edit channel from master pixels into the cropped picture, whose origin is the crop's
// top-left corner. `crop` is the resolved build rectangle. Order is kept; only the regions and the
// screen layout are clipped to the crop.
struct ZoomSourceCropRemap {
    static ZoomTimelineInfo remappedTimeline(ZoomTimelineInfo timeline, const Rect& crop);
    static ZoomCameraTimeline remappedCameraTimeline(ZoomCameraTimeline timeline, const Rect& crop);
    static ZoomScreenLayoutTimeline remappedScreenLayout(const ZoomScreenLayoutTimeline& layout,
                                                         const Rect& crop);
    // Centres are clamped onto the crop; follow keyframes are moved, not clamped.
    static std::vector<ZoomSegment> remappedSegments(std::vector<ZoomSegment> segments, const Rect& crop);
    // A redaction is dropped only when nothing of it is left: a sliver still hides something.
    static std::vector<ZoomRedactionRegion> remappedRedactions(std::vector<ZoomRedactionRegion> regions,
                                                               const Rect& crop);
    // A highlight narrower or lower than one pixel after clipping is dropped.
    static std::vector<ZoomHighlightRegion> remappedHighlights(std::vector<ZoomHighlightRegion> regions,
                                                               const Rect& crop);
};

}  // namespace doziv
