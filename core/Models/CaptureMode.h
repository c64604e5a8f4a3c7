#pragma once
#include <optional>
#include <string_view>

namespace doziv {

// What a recording captures. Exchanged as its raw text.
enum class CaptureMode { screen, window, region, camera };

std::string_view rawValue(CaptureMode mode);
// Exact, case-sensitive; any other text is no mode at all (never a default).
std::optional<CaptureMode> captureModeFromRawValue(std::string_view text);

}  // namespace doziv
