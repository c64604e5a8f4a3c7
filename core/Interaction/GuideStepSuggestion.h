#pragma once
#include "ZoomTimeline/ZoomStepCaptureContext.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// A proposed place for a guide step: what the user did, where and when, and how strongly it stands out.
struct GuideStepSuggestion {
    enum class Kind { click, rightClick, drag, appSwitch, typing };
    static std::string_view rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(std::string_view text);
    static double baseScore(Kind kind);
    static bool isPointerKind(Kind kind) {
        return kind == Kind::click || kind == Kind::rightClick || kind == Kind::drag;
    }

    double time = 0;  // timeline seconds
    double x = 0;     // capture pixels
    double y = 0;
    Kind kind = Kind::click;
    double score = 0;
    std::optional<ZoomStepCaptureContext> context;
    // The first suggestion seen in a window other than the one before it.
    bool navigationBoundary = false;
    // How many raw candidates were merged into this one.
    int64_t burstCount = 1;

    // "suggestion-<kind>-<whole milliseconds>"; times beyond the 64-bit range are clamped, NaN reads as 0.
    std::string id() const;
    friend bool operator==(const GuideStepSuggestion&, const GuideStepSuggestion&) = default;
};

}  // namespace doziv
