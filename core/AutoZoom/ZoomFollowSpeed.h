#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace doziv {

// How stiffly a follow zoom's camera chases its path: stored as "responsive", "smooth" or "cinematic".
enum class ZoomFollowSpeed { responsive, smooth, cinematic };

constexpr std::array<ZoomFollowSpeed, 3> allZoomFollowSpeeds{
    ZoomFollowSpeed::responsive, ZoomFollowSpeed::smooth, ZoomFollowSpeed::cinematic};
constexpr ZoomFollowSpeed renderDefaultFollowSpeed = ZoomFollowSpeed::cinematic;

std::string_view rawValue(ZoomFollowSpeed speed);
std::optional<ZoomFollowSpeed> zoomFollowSpeedFromRawValue(std::string_view text);
// The spring's angular frequency per second: 12, 8 and 5.
double springOmega(ZoomFollowSpeed speed);

}  // namespace doziv
