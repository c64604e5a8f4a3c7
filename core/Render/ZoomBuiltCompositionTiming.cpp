#include "Render/ZoomBuiltCompositionTiming.h"

#include <cmath>
#include <memory>

namespace doziv {

ZoomRenderComposition renderTiming(const ZoomVideoCompositionBuilder::BuiltComposition& built) {
    ZoomRenderComposition composition;
    composition.renderSize = built.renderSize;
    const double frameDuration = built.frameDuration.seconds();
    composition.frameDurationSeconds =
        std::isfinite(frameDuration) && frameDuration > 0
            ? frameDuration
            : 1.0 / (built.frameRate > 0 && std::isfinite(built.frameRate) ? built.frameRate : 30.0);
    const double duration = built.duration.seconds();
    composition.durationSeconds = std::isfinite(duration) && duration > 0 ? duration : 0;

    const auto videoTracks = built.composition.tracks(ZoomCompositionTrack::MediaType::video);
    if (!videoTracks.empty()) {
        // A copy of the edit list the drawing thread reads on its own; an empty span or the held tail
        // shows the last picture shown.
        auto track = std::make_shared<const ZoomCompositionTrack>(*videoTracks.front());
        auto last = std::make_shared<double>(0.0);
        composition.sourceTime = [track, last](double t) {
            if (const auto source = track->sourceSecondsAt(t)) *last = *source;
            return *last;
        };
    }
    std::vector<std::vector<ZoomRenderComposition::AudioPiece>> audio;
    for (const auto* track : built.composition.tracks(ZoomCompositionTrack::MediaType::audio)) {
        std::vector<ZoomRenderComposition::AudioPiece> pieces;
        for (const auto& segment : track->segments()) {
            if (segment.isEmpty()) continue;
            pieces.push_back({segment.targetStart.seconds(), segment.targetDuration.seconds(),
                              *segment.source, segment.sourceTrack, segment.sourceStart.seconds(),
                              segment.sourceDuration.seconds()});
        }
        if (!pieces.empty()) audio.push_back(std::move(pieces));
    }
    composition.audioTracks = std::move(audio);
    composition.trimRange = built.deliveredTrimRange;
    composition.audioEdit = built.audioEdit;
    composition.cameraLayerDropped = built.cameraLayerDropped;
    return composition;
}

}  // namespace doziv
