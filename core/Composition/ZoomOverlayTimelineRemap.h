#pragma once
#include "Composition/ZoomSpeedRegion.h"
#include "ZoomTimeline/ZoomTimelineInfo.h"

#include <utility>
#include <vector>

namespace doziv {

// Carries the recorded overlay timeline (clicks, keys, the re-drawn cursor) across cuts and through
// speed regions. More than shifting times: across a cut the cursor must jump, not glide over the
// removed stretch, so both sides of every splice are pinned with synthesized samples (knots), and
// pointer events made inside a cut are not drawn; at a speed boundary the interpolated path bends
// exactly there. The entry points are ZoomCutRemap/ZoomSpeedRemap::remappedOverlayTimeline.
class ZoomOverlayTimelineRemap {
public:
    using Range = std::pair<double, double>;

    // Source time to spliced time; `cuts` normalised and not empty.
    static ZoomTimelineInfo acrossCuts(ZoomTimelineInfo timeline, const std::vector<Range>& cuts);
    // Spliced time to delivered time; `regions` normalised and not empty.
    static ZoomTimelineInfo throughSpeedRegions(ZoomTimelineInfo timeline,
                                                const std::vector<ZoomSpeedRegion>& regions);
};

}  // namespace doziv
