#pragma once
#include "Composition/ZoomCameraLayerInstruction.h"
#include "Utilities/Geometry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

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
    // The master's audio from this source time on is the output's audio from zero.
    double audioSourceStart = 0;
    bool cameraLayerDropped = false;
};

}  // namespace doziv
