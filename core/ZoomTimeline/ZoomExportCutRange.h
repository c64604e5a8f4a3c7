#pragma once
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace doziv {

// A section of the recording left out of exports, in seconds.
struct ZoomExportCutRange {
    double start = 0;
    double end = 0;
    std::optional<std::string> origin;

    // start ... end when both are finite and start < end.
    std::optional<std::pair<double, double>> closedRange() const;

    Json toJson() const;
    static ZoomExportCutRange fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomExportCutRange&, const ZoomExportCutRange&) = default;
};

// The part of the recording that exports keep.
struct ZoomExportTrim {
    std::optional<double> start;
    std::optional<double> end;

    // start ... end (0 and the asset's duration standing in for absent bounds), held inside the
    // recording when its duration is known, so a trim saved against a longer take never reaches past
    // the asset. No range when the bounds are not finite or do not enclose any time.
    std::optional<std::pair<double, double>> trimRange(double assetDuration) const;

    Json toJson() const;
    static ZoomExportTrim fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomExportTrim&, const ZoomExportTrim&) = default;
};

// A section played faster in exports.
struct ZoomExportSpeedRegion {
    double start = 0;
    double end = 0;
    double rate = 2;

    Json toJson() const;
    static ZoomExportSpeedRegion fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomExportSpeedRegion&, const ZoomExportSpeedRegion&) = default;
};

}  // namespace doziv
