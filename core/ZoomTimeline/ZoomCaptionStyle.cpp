#include "ZoomTimeline/ZoomCaptionStyle.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

#include <array>

namespace doziv {

namespace {

constexpr std::array<std::string_view, 11> kPresets{"clean",   "pill",     "boldSocial",   "karaoke",
                                                    "vantrel", "wordPop",  "highlightBox", "typewriter",
                                                    "reels",   "tutorial", "brandPill"};
constexpr std::array<std::string_view, 3> kSizes{"small", "medium", "large"};
constexpr std::array<std::string_view, 3> kPositions{"bottom", "lowerThird", "center"};
constexpr std::array<std::string_view, 5> kHighlights{"yellow", "green", "brand", "cyan", "coral"};
constexpr std::array<std::string_view, 5> kAnimations{"none", "fade", "wordHighlight", "wordPop",
                                                      "wordReveal"};

template <typename Enum, size_t N>
Enum fromText(const std::array<std::string_view, N>& names, std::string_view text, Enum fallback) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == text) return static_cast<Enum>(i);
    return fallback;
}

// A text member that reads unknown texts as the fallback; any other JSON type fails.
template <typename Enum, size_t N>
Enum requiredCase(const Json& object, const char* key, std::string_view path,
                  const std::array<std::string_view, N>& names, Enum fallback) {
    return fromText(names, json::requiredString(object, key, path), fallback);
}

struct PresetRow {
    ZoomCaptionSize size;
    ZoomCaptionPosition position;
    bool background;
    std::optional<ZoomCaptionHighlight> highlight;
    ZoomCaptionAnimation animation;
    std::string_view font;
    double multiplier;
    bool stroke;
    bool toggle;
    double previewFont;
    double previewShadow;
};

const PresetRow& row(ZoomCaptionPreset preset) {
    using S = ZoomCaptionSize;
    using P = ZoomCaptionPosition;
    using H = ZoomCaptionHighlight;
    using A = ZoomCaptionAnimation;
    static const std::array<PresetRow, 11> rows{{
        {S::medium, P::bottom, false, std::nullopt, A::off, "HelveticaNeue-Medium", 1.0, false, false, 8,
         0.85},
        {S::medium, P::bottom, true, std::nullopt, A::fade, "HelveticaNeue-Medium", 1.0, false, true, 8, 0},
        {S::large, P::bottom, true, std::nullopt, A::off, "HelveticaNeue-CondensedBlack", 1.12, true, true, 9,
         0.6},
        {S::medium, P::bottom, true, H::yellow, A::wordHighlight, "HelveticaNeue-Bold", 1.0, false, true, 8,
         0.6},
        {S::large, P::lowerThird, true, H::yellow, A::wordPop, "HelveticaNeue-CondensedBlack", 1.22, true,
         true, 10, 0.6},
        {S::medium, P::bottom, false, std::nullopt, A::wordPop, "HelveticaNeue-Bold", 1.0, false, false, 8,
         0.85},
        {S::medium, P::bottom, false, H::brand, A::wordHighlight, "HelveticaNeue-Bold", 1.0, false, false, 8,
         0.6},
        {S::medium, P::bottom, false, std::nullopt, A::wordReveal, "Menlo-Bold", 1.0, false, false, 8, 0.85},
        {S::large, P::lowerThird, true, std::nullopt, A::off, "HelveticaNeue-CondensedBlack", 1.12, true,
         true, 9, 0.6},
        {S::medium, P::bottom, true, H::yellow, A::wordHighlight, "HelveticaNeue-Medium", 1.0, false, true, 8,
         0},
        {S::medium, P::bottom, true, std::nullopt, A::fade, "HelveticaNeue-Medium", 1.0, false, true, 8, 0},
    }};
    return rows[static_cast<size_t>(preset)];
}

}  // namespace

std::string_view rawValue(ZoomCaptionPreset value) {
    return kPresets[static_cast<size_t>(value)];
}
std::string_view rawValue(ZoomCaptionSize value) {
    return kSizes[static_cast<size_t>(value)];
}
std::string_view rawValue(ZoomCaptionPosition value) {
    return kPositions[static_cast<size_t>(value)];
}
std::string_view rawValue(ZoomCaptionHighlight value) {
    return kHighlights[static_cast<size_t>(value)];
}
std::string_view rawValue(ZoomCaptionAnimation value) {
    return kAnimations[static_cast<size_t>(value)];
}
ZoomCaptionPreset zoomCaptionPresetFromText(std::string_view text) {
    return fromText(kPresets, text, ZoomCaptionPreset::clean);
}

const std::vector<ZoomCaptionPreset>& allCaptionPresets() {
    static const std::vector<ZoomCaptionPreset> all{
        ZoomCaptionPreset::clean,        ZoomCaptionPreset::pill,       ZoomCaptionPreset::boldSocial,
        ZoomCaptionPreset::karaoke,      ZoomCaptionPreset::vantrel,    ZoomCaptionPreset::wordPop,
        ZoomCaptionPreset::highlightBox, ZoomCaptionPreset::typewriter, ZoomCaptionPreset::reels,
        ZoomCaptionPreset::tutorial,     ZoomCaptionPreset::brandPill};
    return all;
}

const std::vector<ZoomCaptionPreset>& pickerCaptionPresets() {
    static const std::vector<ZoomCaptionPreset> picker{
        ZoomCaptionPreset::clean,        ZoomCaptionPreset::pill,      ZoomCaptionPreset::karaoke,
        ZoomCaptionPreset::boldSocial,   ZoomCaptionPreset::vantrel,   ZoomCaptionPreset::wordPop,
        ZoomCaptionPreset::highlightBox, ZoomCaptionPreset::typewriter};
    return picker;
}

ZoomCaptionPreset pickerEquivalent(ZoomCaptionPreset preset) {
    switch (preset) {
        case ZoomCaptionPreset::reels:
            return ZoomCaptionPreset::boldSocial;
        case ZoomCaptionPreset::tutorial:
            return ZoomCaptionPreset::karaoke;
        case ZoomCaptionPreset::brandPill:
            return ZoomCaptionPreset::pill;
        default:
            return preset;
    }
}

std::string remappedPreferredPresetRawValue(std::string_view text) {
    if (text == "reels") return "boldSocial";
    if (text == "tutorial") return "karaoke";
    if (text == "brandPill") return "pill";
    return std::string(text);
}

ZoomCaptionStyle ZoomCaptionStyle::defaults(ZoomCaptionPreset preset) {
    const PresetRow& r = row(preset);
    return {preset, r.size, r.position, r.background, r.highlight, r.animation, std::nullopt};
}

ZoomCaptionStyle ZoomCaptionStyle::verticalCanvasDefault() {
    return {ZoomCaptionPreset::boldSocial,
            ZoomCaptionSize::large,
            ZoomCaptionPosition::lowerThird,
            true,
            std::nullopt,
            ZoomCaptionAnimation::off,
            std::nullopt};
}

bool ZoomCaptionStyle::rendersPillBackground() const {
    return backgroundEnabled && preset != ZoomCaptionPreset::clean;
}

bool ZoomCaptionStyle::rendersActiveWordChip() const {
    return preset == ZoomCaptionPreset::highlightBox && animation == ZoomCaptionAnimation::wordHighlight;
}

bool ZoomCaptionStyle::usesWordColorHighlight() const {
    if (preset == ZoomCaptionPreset::highlightBox) return false;
    return animation == ZoomCaptionAnimation::wordHighlight ||
           (animation == ZoomCaptionAnimation::wordPop && preset == ZoomCaptionPreset::vantrel);
}

bool ZoomCaptionStyle::usesWordDrivenAnimation() const {
    return animation == ZoomCaptionAnimation::wordHighlight || animation == ZoomCaptionAnimation::wordPop ||
           animation == ZoomCaptionAnimation::wordReveal;
}

bool ZoomCaptionStyle::showsActiveWordInPreview() const {
    return usesWordDrivenAnimation() || preset == ZoomCaptionPreset::tutorial;
}

bool ZoomCaptionStyle::popsActiveWordInPreview() const {
    return animation == ZoomCaptionAnimation::wordPop &&
           (preset == ZoomCaptionPreset::vantrel || preset == ZoomCaptionPreset::wordPop);
}

std::string_view ZoomCaptionStyle::fontPostScriptName() const {
    return row(preset).font;
}
double ZoomCaptionStyle::presetFontSizeMultiplier() const {
    return row(preset).multiplier;
}
bool ZoomCaptionStyle::usesStroke() const {
    return row(preset).stroke;
}
bool ZoomCaptionStyle::showsBackgroundToggle() const {
    return row(preset).toggle;
}
double ZoomCaptionStyle::previewFontSize() const {
    return row(preset).previewFont;
}
double ZoomCaptionStyle::previewShadowOpacity() const {
    return row(preset).previewShadow;
}

Json ZoomCaptionStyle::toJson() const {
    Json object{{"preset", rawValue(preset)},
                {"size", rawValue(size)},
                {"position", rawValue(position)},
                {"backgroundEnabled", backgroundEnabled},
                {"animation", rawValue(animation)}};
    if (highlightColor) object["highlightColor"] = rawValue(*highlightColor);
    zoomjson::putOptional(object, "customVerticalCenterFraction", customVerticalCenterFraction);
    return object;
}

ZoomCaptionStyle ZoomCaptionStyle::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomCaptionStyle style;
    style.preset = requiredCase(value, "preset", path, kPresets, ZoomCaptionPreset::clean);
    style.size = requiredCase(value, "size", path, kSizes, ZoomCaptionSize::medium);
    style.position = requiredCase(value, "position", path, kPositions, ZoomCaptionPosition::bottom);
    style.backgroundEnabled = json::requiredBool(value, "backgroundEnabled", path);
    if (auto text = json::optionalString(value, "highlightColor", path))
        style.highlightColor = fromText(kHighlights, *text, ZoomCaptionHighlight::yellow);
    style.animation = requiredCase(value, "animation", path, kAnimations, ZoomCaptionAnimation::off);
    style.customVerticalCenterFraction = json::optionalDouble(value, "customVerticalCenterFraction", path);
    return style;
}

}  // namespace doziv
