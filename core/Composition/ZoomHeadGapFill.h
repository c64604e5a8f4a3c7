#pragma once
#include "Composition/ZoomCompositionTrack.h"
#include "Composition/ZoomMediaAsset.h"

#include <string_view>

namespace doziv {

// A master whose video starts after zero would show nothing at the start: its first frame is shown,
// frozen, over the gap, then the media from the gap on.
class ZoomHeadGapFill {
public:
    static constexpr std::string_view featureFlagKey = "enableHeadGapFill";
    static constexpr double minimumGapSeconds = 0.02;

    static bool isEnabled();
    // Fills `target` with the asset's video from zero for `duration`; the gap is filled when enabled.
    static void insertVideoTrack(const ZoomMediaAsset& asset, ZoomCompositionTrack& target,
                                 const MediaTime& duration, bool enabled);
    // The video from zero as it is: nothing over the gap.
    static void plainInsert(const ZoomMediaAsset& asset, ZoomCompositionTrack& target,
                            const MediaTime& duration);
};

}  // namespace doziv
