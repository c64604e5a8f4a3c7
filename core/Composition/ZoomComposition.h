#pragma once
#include "Composition/ZoomCompositionTrack.h"

#include <utility>
#include <vector>

namespace doziv {

// An edited composition: its video and audio tracks on one clock. Cut splices and speed scales act on
// every track at once, so the audio stays with the picture.
class ZoomComposition {
public:
    // A new empty track; tracks are numbered from 1 in the order they are added.
    ZoomCompositionTrack& addTrack(ZoomCompositionTrack::MediaType type);
    std::vector<ZoomCompositionTrack>& tracks() { return tracks_; }
    const std::vector<ZoomCompositionTrack>& tracks() const { return tracks_; }
    std::vector<const ZoomCompositionTrack*> tracks(ZoomCompositionTrack::MediaType type) const;
    // The latest end of any track.
    MediaTime duration() const;

    void removeTimeRange(const MediaTime& start, const MediaTime& duration);
    // Ascending, disjoint (start, end) spans removed from every track in one pass each.
    void removeTimeRanges(const std::vector<std::pair<MediaTime, MediaTime>>& ranges);
    void scaleTimeRange(const MediaTime& start, const MediaTime& duration, const MediaTime& toDuration);

private:
    std::vector<ZoomCompositionTrack> tracks_;
};

}  // namespace doziv
