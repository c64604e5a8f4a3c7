#include "Interaction/ZoomCutRemap.h"

#include <algorithm>
#include <cmath>

namespace doziv::ZoomCutRemap {

std::vector<std::pair<double, double>> normalized(std::vector<std::pair<double, double>> ranges,
                                                  double duration) {
    std::vector<std::pair<double, double>> clipped;
    if (!(duration > 0)) return clipped;
    for (auto [a, b] : ranges) {
        if (!std::isfinite(a) || !std::isfinite(b)) continue;
        a = std::clamp(a, 0.0, duration);
        b = std::clamp(b, 0.0, duration);
        if (b > a) clipped.emplace_back(a, b);
    }
    std::sort(clipped.begin(), clipped.end());
    std::vector<std::pair<double, double>> joined;
    for (const auto& range : clipped) {
        if (!joined.empty() && range.first <= joined.back().second)
            joined.back().second = std::max(joined.back().second, range.second);
        else
            joined.push_back(range);
    }
    std::erase_if(joined, [](const auto& r) { return r.second - r.first < minimumCutDuration; });
    return joined;
}

}  // namespace doziv::ZoomCutRemap
