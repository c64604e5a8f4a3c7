#pragma once
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomSegment.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace doziv {

// Makes a list of automatic zooms watchable: overlapping zooms merged (or joined by a pan), zooms that
// follow each other too closely paced into one or thinned out. Pure functions; every sort is a stable
// sort of a copy by start. Times in seconds, positions in master pixels.
struct ZoomSegmentMerge {
    // Seconds of hold a zoom spent only because the cursor kept moving, by segment id.
    using MotionDwell = std::unordered_map<std::string, double>;

    static constexpr double pacingMinimumGap = 2.0;
    static constexpr double pacingMaxPaceableActivity = 1.25;
    static constexpr double pacingMotionDwellSeconds = 0.5;

    // Overlapping (or touching) zooms become one, a pan, or are cut where the next begins; never across a
    // protected boundary. `motionDwell` is updated for merged ids.
    static std::vector<ZoomSegment> mergeOverlapping(const std::vector<ZoomSegment>& segments,
                                                     const Rect& masterRect, bool targetPanEnabled,
                                                     MotionDwell& motionDwell,
                                                     const std::vector<double>& protectedBoundaries);
    // A pan from the first zoom's target to the second's that starts when the second starts.
    static std::optional<ZoomSegment> pannedMerge(const ZoomSegment& first, const ZoomSegment& second,
                                                  const Rect& masterRect);
    // A pan shortly after the first zoom has zoomed in.
    static std::optional<ZoomSegment> rapidPanMerge(const ZoomSegment& first, const ZoomSegment& second,
                                                    const Rect& masterRect);
    static std::vector<ZoomSegment> applyPacing(const std::vector<ZoomSegment>& segments,
                                                const Rect& masterRect, const MotionDwell& motionDwell,
                                                const std::vector<double>& protectedBoundaries);
    // Ids of the enabled zooms that pacing would remove (the shorter of each crowded pair).
    static std::vector<std::string> pacingSuppressionIDs(const std::vector<ZoomSegment>& segments);

    // The segment's crop at its own scale, inset by 10 % on each side.
    static Rect innerCrop(const ZoomSegment& segment, const Rect& masterRect);
    // Each centre lies inside the other's inner crop.
    static bool shareTarget(const ZoomSegment& a, const ZoomSegment& b, const Rect& masterRect);
};

}  // namespace doziv
