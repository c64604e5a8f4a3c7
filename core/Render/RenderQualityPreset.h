#pragma once
#include <optional>
#include <string_view>

namespace doziv {

// The quality a render is asked for: "auto", "fast" or "best" (stored as that text).
enum class RenderQualityPreset { automatic, fast, best };

std::string_view rawValue(RenderQualityPreset preset);
// Exactly the three texts; "Best" gives nothing.
std::optional<RenderQualityPreset> renderQualityPresetFromRawValue(std::string_view raw);

}  // namespace doziv
