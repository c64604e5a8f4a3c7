#pragma once
#include <cmath>
#include <optional>
#include <utility>

namespace doziv {

// One stretch of the edited video played faster. In source seconds while the user edits it, in spliced
// seconds (source time with the cuts removed) once it reaches the time maps.
struct ZoomSpeedRegion {
    double start = 0;
    double end = 0;
    double rate = 2;

    // start ... end when both are finite and start < end.
    std::optional<std::pair<double, double>> closedRange() const {
        if (!std::isfinite(start) || !std::isfinite(end) || !(start < end)) return std::nullopt;
        return std::pair{start, end};
    }
    // Delivered seconds this region saves: 0.5 s per second at rate 2, 0.75 s at rate 4.
    double saving() const { return (end - start) * (1.0 - 1.0 / rate); }

    friend bool operator==(const ZoomSpeedRegion&, const ZoomSpeedRegion&) = default;
};

}  // namespace doziv
