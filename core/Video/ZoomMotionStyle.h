#pragma once
#include <optional>
#include <string_view>

namespace doziv {

// How a zoom moves in and out: stored as "smooth", "soft" or "cinematic"; any other text is no style.
enum class ZoomMotionStyle { smooth, soft, cinematic };

std::string_view rawValue(ZoomMotionStyle style);
std::optional<ZoomMotionStyle> zoomMotionStyleFromRawValue(std::string_view text);
// The style's own ramps: 0.3 s in and 0.4 s out for smooth and soft, 0.8 s and 1.0 s for cinematic.
double rampInDuration(ZoomMotionStyle style);
double rampOutDuration(ZoomMotionStyle style);

}  // namespace doziv
