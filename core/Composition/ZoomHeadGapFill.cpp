#include "Composition/ZoomHeadGapFill.h"

#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"

#include <cmath>
#include <string>

namespace doziv {

bool ZoomHeadGapFill::isEnabled() {
    return UserDefaults::standard().isEnabledUnlessFalse(std::string(featureFlagKey));
}

void ZoomHeadGapFill::plainInsert(const ZoomMediaAsset& asset, ZoomCompositionTrack& target,
                                  const MediaTime& duration) {
    const auto video = asset.videoTrack();
    if (!video) throw ZoomMediaAssetError("Source has no video track");
    // The source's own empty stretch comes along as an empty segment: nothing is shown there.
    const MediaTime mediaStart =
        MediaTime::minimum(MediaTime::maximum(video->start, MediaTime::zero()), duration);
    target.insert(asset.path(), video->streamIndex, mediaStart, duration - mediaStart, mediaStart);
}

void ZoomHeadGapFill::insertVideoTrack(const ZoomMediaAsset& asset, ZoomCompositionTrack& target,
                                       const MediaTime& duration, bool enabled) {
    const auto video = asset.videoTrack();
    if (!enabled || !video) return plainInsert(asset, target, duration);
    const MediaTime gap = video->start;
    if (!gap.isNumeric() || !(gap.seconds() > minimumGapSeconds) || !(gap < duration)) {
        return plainInsert(asset, target, duration);
    }
    const auto facts = asset.videoFacts();
    const double fps = facts ? static_cast<double>(facts->nominalFrameRate) : 0.0;
    const MediaTime frame =
        MediaTime::fromSeconds(std::isfinite(fps) && fps > 1 ? 1.0 / fps : 1.0 / 30.0, 600);
    const MediaTime held = MediaTime::minimum(frame, video->duration);
    if (!(held > MediaTime::zero())) return plainInsert(asset, target, duration);
    target.insert(asset.path(), video->streamIndex, gap, held, MediaTime::zero());
    target.scaleTimeRange(MediaTime::zero(), held, gap);
    target.insert(asset.path(), video->streamIndex, gap, duration - gap, gap);
    logInfo("ZoomHeadGapFill", "Head gap filled with frozen first frame (gap: {:.3f}s)", gap.seconds());
}

}  // namespace doziv
