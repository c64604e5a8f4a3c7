#pragma once
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// Where a cue came from; an unknown text reads as manual.
enum class ZoomCaptionSource { automatic, autoEdited, manual };
std::string_view rawValue(ZoomCaptionSource source);  // automatic is "auto"

struct ZoomCaptionWord {
    std::string text;
    double start = 0;
    double end = 0;
    std::optional<double> confidence;

    Json toJson() const;
    static ZoomCaptionWord fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomCaptionWord&, const ZoomCaptionWord&) = default;
};

// One caption cue, in seconds on the master recording's timeline.
struct ZoomCaptionCue {
    std::string id;
    double start = 0;
    double end = 0;
    std::string text;
    std::optional<std::vector<ZoomCaptionWord>> words;
    ZoomCaptionSource source = ZoomCaptionSource::manual;
    std::optional<double> minConfidence;

    bool isActive(double time) const { return start <= time && time <= end; }
    // The word to highlight: the last word that has started (word ends are not consulted).
    std::optional<size_t> activeWordIndex(double time) const;

    Json toJson() const;
    static ZoomCaptionCue fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomCaptionCue&, const ZoomCaptionCue&) = default;
};

}  // namespace doziv
