#pragma once
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomSegment.h"

#include <optional>
#include <vector>

namespace doziv {

// A keyframed piece of a repaired framing path, carried on a segment under "framingPathFragments".
struct ZoomFramingPathFragment {
    double start = 0;
    double end = 0;
    std::vector<ZoomPathKeyframe> keyframes;

    struct Evaluation {
        const ZoomFramingPathFragment* fragment = nullptr;
        double time = 0;  // the plateau time clamped into the fragment
    };

    // The fragment that governs `presentationTime`, moving on to a neighbour it joins seamlessly while
    // the plateau time lies beyond its bounds; nothing when the plateau time is no finite number or no
    // fragment contains the presentation time.
    static std::optional<Evaluation> evaluation(double presentationTime, double plateauTime,
                                                const std::vector<ZoomFramingPathFragment>& fragments);

    // The segment's fragments; an entry that cannot be read is left out.
    static std::vector<ZoomFramingPathFragment> of(const ZoomSegment& segment);
    static bool segmentHasFragments(const ZoomSegment& segment);

    friend bool operator==(const ZoomFramingPathFragment&, const ZoomFramingPathFragment&) = default;
};

}  // namespace doziv
