#pragma once
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

enum class ZoomCaptionPreset {
    clean,
    pill,
    boldSocial,
    karaoke,
    vantrel,
    wordPop,
    highlightBox,
    typewriter,
    reels,
    tutorial,
    brandPill
};
enum class ZoomCaptionSize { small, medium, large };
enum class ZoomCaptionPosition { bottom, lowerThird, center };
enum class ZoomCaptionHighlight { yellow, green, brand, cyan, coral };
enum class ZoomCaptionAnimation { off, fade, wordHighlight, wordPop, wordReveal };

// Raw texts; an unknown text reads as the type's fallback (clean, medium, bottom, yellow, off).
std::string_view rawValue(ZoomCaptionPreset value);
std::string_view rawValue(ZoomCaptionSize value);
std::string_view rawValue(ZoomCaptionPosition value);
std::string_view rawValue(ZoomCaptionHighlight value);
std::string_view rawValue(ZoomCaptionAnimation value);  // off is "none"
ZoomCaptionPreset zoomCaptionPresetFromText(std::string_view text);

const std::vector<ZoomCaptionPreset>& allCaptionPresets();
const std::vector<ZoomCaptionPreset>& pickerCaptionPresets();
ZoomCaptionPreset pickerEquivalent(ZoomCaptionPreset preset);
// Applied to the preferred preset read from the settings.
std::string remappedPreferredPresetRawValue(std::string_view text);

// The look of a caption track: a preset with per-preset defaults, and the derived answers the caption
// renderer and the studio's style controls ask alike.
struct ZoomCaptionStyle {
    ZoomCaptionPreset preset = ZoomCaptionPreset::clean;
    ZoomCaptionSize size = ZoomCaptionSize::medium;
    ZoomCaptionPosition position = ZoomCaptionPosition::bottom;
    bool backgroundEnabled = false;
    std::optional<ZoomCaptionHighlight> highlightColor;
    ZoomCaptionAnimation animation = ZoomCaptionAnimation::off;
    std::optional<double> customVerticalCenterFraction;

    static ZoomCaptionStyle defaults(ZoomCaptionPreset preset);
    static ZoomCaptionStyle verticalCanvasDefault();

    bool isCustomizedFromPresetDefaults() const { return !(*this == defaults(preset)); }
    ZoomCaptionHighlight effectiveHighlight() const {
        return highlightColor.value_or(ZoomCaptionHighlight::yellow);
    }
    bool rendersPillBackground() const;
    bool rendersActiveWordChip() const;
    bool usesWordColorHighlight() const;
    bool usesWordDrivenAnimation() const;
    bool showsActiveWordInPreview() const;
    bool popsActiveWordInPreview() const;
    bool showsBurstOnlyInPreview() const { return preset == ZoomCaptionPreset::vantrel; }
    bool showsPartialRevealInPreview() const { return preset == ZoomCaptionPreset::typewriter; }
    std::string_view fontPostScriptName() const;
    double presetFontSizeMultiplier() const;
    bool usesStroke() const;
    bool usesUppercaseWhenLTR() const { return usesStroke(); }
    bool showsBackgroundToggle() const;
    double previewFontSize() const;
    double previewShadowOpacity() const;

    Json toJson() const;
    static ZoomCaptionStyle fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomCaptionStyle&, const ZoomCaptionStyle&) = default;
};

}  // namespace doziv
