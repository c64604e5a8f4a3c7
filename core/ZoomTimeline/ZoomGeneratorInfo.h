#pragma once
#include "Utilities/Json.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// Settings and report of the automatic zoom generator, kept in the document.
struct ZoomGeneratorInfo {
    std::string policy;
    double inactivitySeconds = 0;
    double clickDebounceSeconds = 0;
    std::optional<std::map<std::string, int64_t>> suppressedByReason;
    std::optional<double> peakScale;

    // The record every new capture document starts with.
    static ZoomGeneratorInfo intentAwareV1();

    Json toJson() const;
    static ZoomGeneratorInfo fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomGeneratorInfo&, const ZoomGeneratorInfo&) = default;
};

}  // namespace doziv
