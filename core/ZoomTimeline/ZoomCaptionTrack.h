#pragma once
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomCaptionCue.h"
#include "ZoomTimeline/ZoomCaptionStyle.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// The caption track of one recording (or of one language version).
struct ZoomCaptionTrack {
    std::vector<ZoomCaptionCue> cues;
    ZoomCaptionStyle style = ZoomCaptionStyle::defaults(ZoomCaptionPreset::clean);
    std::optional<std::string> language;
    bool isEnabled = true;
    std::optional<std::string> transcriptionEngine;

    // Nothing when disabled; otherwise every cue ordered by start (stable).
    std::vector<ZoomCaptionCue> renderableCues() const;
    // Unusable cues dropped, negative times raised to 0, broken word lists removed; never fails.
    ZoomCaptionTrack sanitized() const;
    // 24 lowercase hex digits over the cues' timing and text.
    std::string contentFingerprint() const;

    Json toJson() const;
    static ZoomCaptionTrack fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomCaptionTrack&, const ZoomCaptionTrack&) = default;
};

// Leading and trailing white space and line breaks removed.
std::string trimmedCaptionText(std::string_view text);

}  // namespace doziv
