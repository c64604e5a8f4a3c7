#pragma once
#include "Composition/ZoomVideoCompositionBuilder.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace doziv::engine {

// The enabled zoom segments of a recording's edit document; none without one (or when it is unreadable).
std::vector<ZoomSegment> documentSegments(const std::filesystem::path& master);

// The edited video of a recording: its document's cuts, speed regions, trim and volume edit when it
// has a document, else the master as it is.
ZoomVideoCompositionBuilder::BuiltComposition buildEditedVideo(
    const std::filesystem::path& master, const std::optional<std::filesystem::path>& camera,
    double cameraMasterSessionStartSeconds);

}  // namespace doziv::engine
