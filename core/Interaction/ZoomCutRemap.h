#pragma once
#include <utility>
#include <vector>

namespace doziv {

// Cut ranges of a recording's timeline, as closed ranges of seconds.
namespace ZoomCutRemap {

inline constexpr double minimumCutDuration = 0.2;
inline constexpr double minimumKeptDuration = 1.0;

// Each range clipped to 0…duration, empty ones dropped, sorted, overlapping or touching ones joined and
// joined ranges shorter than `minimumCutDuration` dropped; empty when the duration is not positive.
std::vector<std::pair<double, double>> normalized(std::vector<std::pair<double, double>> ranges,
                                                  double duration);

}  // namespace ZoomCutRemap

}  // namespace doziv
