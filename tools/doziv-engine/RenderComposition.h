#pragma once
#include "Render/ZoomPostRenderer.h"

namespace doziv::engine {

// The composition a render of a recording draws here: the master at its own size, zoomed as its
// segments ask, with the camera sidecar's bubble in the bottom-right corner when the recording has one.
ZoomRenderComposition buildRenderComposition(const ZoomRenderBuildInput& input);

}  // namespace doziv::engine
