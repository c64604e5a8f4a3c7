#pragma once
#include "Composition/ZoomVideoCompositionBuilder.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace doziv::engine {

// The enabled zoom segments of a recording's edit document; none without one (or when it is unreadable).
std::vector<ZoomSegment> documentSegments(const std::filesystem::path& master);

using ZoomCropFunction = std::function<Rect(double time, const std::vector<ZoomSegment>& sortedSegments)>;

// The edited video of a recording: its document's cuts, speed regions, trim, volume edit and camera
// layer when it has a document, else the master as it is; zoomed by `zoomCrop`.
ZoomVideoCompositionBuilder::BuiltComposition buildEditedVideo(
    const std::filesystem::path& master, const std::optional<std::filesystem::path>& camera,
    double cameraMasterSessionStartSeconds, const ZoomCropFunction& zoomCrop);

}  // namespace doziv::engine
