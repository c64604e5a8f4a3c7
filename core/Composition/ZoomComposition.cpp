#include "Composition/ZoomComposition.h"

namespace doziv {

ZoomCompositionTrack& ZoomComposition::addTrack(ZoomCompositionTrack::MediaType type) {
    return tracks_.emplace_back(type, static_cast<int32_t>(tracks_.size()) + 1);
}

std::vector<const ZoomCompositionTrack*> ZoomComposition::tracks(ZoomCompositionTrack::MediaType type) const {
    std::vector<const ZoomCompositionTrack*> result;
    for (const auto& track : tracks_) {
        if (track.mediaType() == type) result.push_back(&track);
    }
    return result;
}

MediaTime ZoomComposition::duration() const {
    MediaTime longest = MediaTime::zero();
    for (const auto& track : tracks_) longest = MediaTime::maximum(longest, track.end());
    return longest;
}

void ZoomComposition::removeTimeRange(const MediaTime& start, const MediaTime& duration) {
    for (auto& track : tracks_) track.removeTimeRange(start, duration);
}

void ZoomComposition::removeTimeRanges(const std::vector<std::pair<MediaTime, MediaTime>>& ranges) {
    for (auto& track : tracks_) track.removeTimeRanges(ranges);
}

void ZoomComposition::scaleTimeRange(const MediaTime& start, const MediaTime& duration,
                                     const MediaTime& toDuration) {
    for (auto& track : tracks_) track.scaleTimeRange(start, duration, toDuration);
}

}  // namespace doziv
