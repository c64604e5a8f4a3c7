#include "Render/ZoomBuiltCompositionTiming.h"

#include "Composition/ZoomCameraLayerInstruction.h"

#include <algorithm>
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

    // The screen is the video track the instructions name first (track 1), else the first one.
    auto videoTracks = built.composition.tracks(ZoomCompositionTrack::MediaType::video);
    std::stable_partition(videoTracks.begin(), videoTracks.end(),
                          [](const ZoomCompositionTrack* track) { return track->trackID() == 1; });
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
    // With a camera layer the build's own instructions draw every frame, the camera from its own track.
    if (built.videoComposition.usesCameraLayerCompositor) {
        std::vector<std::shared_ptr<const ZoomCameraLayerInstruction>> instructions;
        int32_t cameraTrackID = 0;
        for (const auto& instruction : built.videoComposition.instructions)
            if (auto layer = std::dynamic_pointer_cast<const ZoomCameraLayerInstruction>(instruction)) {
                cameraTrackID = std::max(cameraTrackID, layer->fields().cameraTrackID);
                instructions.push_back(std::move(layer));
            }
        if (!instructions.empty())
            composition.instructionAt = [instructions](double t) {
                for (const auto& instruction : instructions)
                    if (t >= instruction->start() && t < instruction->end()) return instruction;
                return t < instructions.front()->start() ? instructions.front() : instructions.back();
            };
        for (const auto* track : built.composition.tracks(ZoomCompositionTrack::MediaType::video)) {
            if (cameraTrackID == 0 || track->trackID() != cameraTrackID) continue;
            for (const auto& segment : track->segments())
                if (!segment.isEmpty()) {
                    composition.cameraURL = *segment.source;
                    break;
                }
            auto copy = std::make_shared<const ZoomCompositionTrack>(*track);
            composition.cameraSourceTime = [copy](double t) { return copy->sourceSecondsAt(t); };
        }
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
