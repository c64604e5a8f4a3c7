#pragma once
#include "Composition/ZoomVideoCompositionBuilder.h"
#include "Render/ZoomRenderComposition.h"

namespace doziv {

// What a render takes from a built composition: the output's size, frame rate and length, which
// master moment each output moment shows (through the cuts and speed regions; the last picture held
// past the content), the audio tracks as edit lists, the export trim and the volume edit, all on the
// composition's clock. The caller adds the instruction that draws each moment.
ZoomRenderComposition renderTiming(const ZoomVideoCompositionBuilder::BuiltComposition& built);

}  // namespace doziv
