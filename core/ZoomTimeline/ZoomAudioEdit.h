#pragma once
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// The recording's overall volume and the ranges in which its audio is silenced or turned down.
struct ZoomAudioEdit {
    struct Range {
        double start = 0;
        double end = 0;
        std::optional<double> level;  // none is silence

        std::string id() const;  // "1.5-3.0"
        double duration() const { return end - start; }
        friend bool operator==(const Range&, const Range&) = default;
    };

    static constexpr double minimumRangeDuration = 0.1;
    static constexpr double neutralVolumeTolerance = 0.001;

    double volume = 1;
    std::vector<Range> mutedRanges;

    bool isNeutral() const;
    static std::optional<double> normalizedLevel(std::optional<double> level);
    static bool levelsMatch(std::optional<double> a, std::optional<double> b);
    // Clamped, filtered, sorted and merged. Ranges with a time that is not a finite number are dropped
    // and a volume that is not a number counts as unchanged, so no NaN reaches the volume envelope.
    ZoomAudioEdit sanitized(double duration) const;

    // Refuses (JsonError) a value that is not a finite number: JSON cannot hold one.
    Json toJson() const;
    static ZoomAudioEdit fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomAudioEdit&, const ZoomAudioEdit&) = default;
};

}  // namespace doziv
