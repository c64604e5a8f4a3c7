#pragma once
#include "Composition/CompositionInstruction.h"
#include "Utilities/Geometry.h"
#include "Utilities/MediaTime.h"

#include <memory>
#include <string_view>
#include <vector>

namespace doziv {

// A made video composition: how the composed tracks become output frames. Immutable once made; the
// renderer and the preview read it on their own queues.
struct ZoomVideoComposition {
    static constexpr std::string_view bt709 = "ITU_R_709_2";

    // Every frame is drawn by ZoomCameraLayerCompositor from a ZoomCameraLayerInstruction; otherwise
    // the instructions are plain layer transforms.
    bool usesCameraLayerCompositor = false;
    MediaTime frameDuration;
    Size renderSize;
    std::vector<std::shared_ptr<const CompositionInstruction>> instructions;
    std::string_view colorPrimaries = bt709;
    std::string_view transferFunction = bt709;
    std::string_view yCbCrMatrix = bt709;
    // An animation layer drawn over the frames (the overlays of the transform-only kind).
    bool hasAnimationTool = false;
};

}  // namespace doziv
