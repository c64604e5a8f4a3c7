#pragma once
#include "Composition/ZoomCameraLayerInstruction.h"
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomAudioEdit.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace doziv {

// What a render draws, on the delivered time line (the master's time after trims and cuts): the size
// and frame rate of the output, which master moment each output moment shows, and the compositor's
// instruction for it. Made by the composition build of a render.
struct ZoomRenderComposition {
    Size renderSize;
    double frameDurationSeconds = 1.0 / 30;
    // The output covers [startSeconds, startSeconds + durationSeconds) of the composition; the written
    // file's time line starts at zero there.
    double startSeconds = 0;
    double durationSeconds = 0;
    // The master time shown at a composition time; the identity when absent.
    std::function<double(double)> sourceTime;
    // The instruction drawing a composition time.
    std::function<std::shared_ptr<const ZoomCameraLayerInstruction>(double)> instructionAt;
    // The camera recording drawn in the bubble, and its media time at master time zero.
    std::optional<std::filesystem::path> cameraURL;
    double cameraMediaOffset = 0;
    // The camera recording's moment at a composition time, when the composition places it itself
    // (none then: no camera picture at that time); replaces the offset.
    std::function<std::optional<double>(double)> cameraSourceTime;
    // One span of an audio track on the composition's clock: a span of one audio stream of a file,
    // played over the target length (faster or slower when the lengths differ).
    struct AudioPiece {
        double targetStart = 0, targetDuration = 0;
        std::filesystem::path source;
        int streamIndex = -1;
        double sourceStart = 0, sourceDuration = 0;
    };
    // The composition's audio tracks as edit lists, mixed into one; none: the master's own audio.
    std::optional<std::vector<std::vector<AudioPiece>>> audioTracks;
    // What an export keeps of the composition, and the volume edit, both on the composition's clock.
    std::optional<std::pair<double, double>> trimRange;
    std::optional<ZoomAudioEdit> audioEdit;
    bool cameraLayerDropped = false;
};

}  // namespace doziv
