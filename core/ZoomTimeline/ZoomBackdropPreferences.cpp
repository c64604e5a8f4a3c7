#include "ZoomTimeline/ZoomBackdropPreferences.h"

#include "ZoomTimeline/ZoomBackdropFeatureFlags.h"
#include "ZoomTimeline/ZoomJsonSupport.h"
#include "ZoomTimeline/ZoomRenderStyle.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace doziv {

namespace {

constexpr std::array<std::string_view, 3> kModes{"off", "fullClip", "zoomsOnly"};
constexpr std::array<std::string_view, 3> kSizes{"subtle", "balanced", "bold"};

template <typename Enum, size_t N>
std::optional<Enum> lookup(const std::array<std::string_view, N>& names, std::string_view text) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == text) return static_cast<Enum>(i);
    return std::nullopt;
}

}  // namespace

std::string_view rawValue(ZoomBackdropMode mode) {
    return kModes[static_cast<size_t>(mode)];
}
std::string_view rawValue(ZoomBackdropSize size) {
    return kSizes[static_cast<size_t>(size)];
}
std::optional<ZoomBackdropMode> zoomBackdropModeFromRawValue(std::string_view text) {
    return lookup<ZoomBackdropMode>(kModes, text);
}
std::optional<ZoomBackdropSize> zoomBackdropSizeFromRawValue(std::string_view text) {
    return lookup<ZoomBackdropSize>(kSizes, text);
}

ZoomBackdropPreferences ZoomBackdropPreferences::make(ZoomBackdropMode mode,
                                                      ZoomBackdropBackground background,
                                                      ZoomBackdropSize size,
                                                      std::optional<double> customPadding,
                                                      std::optional<double> customCornerRadius,
                                                      std::optional<double> customShadow) {
    return ZoomBackdropPreferences{mode,          std::move(background), size,
                                   customPadding, customCornerRadius,    customShadow}
        .canonicalized();
}

const ZoomBackdropPreferences& ZoomBackdropPreferences::recommended() {
    static const ZoomBackdropPreferences value =
        make(ZoomBackdropMode::fullClip, ZoomBackdropBackground::wallpaper("sys-monterey-dark"),
             ZoomBackdropSize::balanced);
    return value;
}

ZoomBackdropPreferences ZoomBackdropPreferences::canonicalized() const {
    ZoomBackdropPreferences copy = *this;
    if (copy.customPadding) {
        if (!std::isfinite(*copy.customPadding))
            copy.customPadding.reset();
        else if (*copy.customPadding <= paddingMinimum)
            copy.customPadding = paddingMinimum;
        else if (*copy.customPadding > paddingMaximum)
            copy.customPadding = paddingMaximum;
    }
    if (!(copy.customCornerRadius && *copy.customCornerRadius == 0)) copy.customCornerRadius.reset();
    if (!(copy.customShadow && (*copy.customShadow == 0 || *copy.customShadow == 0.5)))
        copy.customShadow.reset();
    return copy;
}

ZoomBackdropPreferences::Corners ZoomBackdropPreferences::corners() const {
    return customCornerRadius && *customCornerRadius == 0 ? Corners::square : Corners::rounded;
}

void ZoomBackdropPreferences::setCorners(Corners corners) {
    customCornerRadius = corners == Corners::square ? std::optional<double>(0) : std::nullopt;
}

ZoomBackdropPreferences::Shadow ZoomBackdropPreferences::shadow() const {
    if (!customShadow) return Shadow::standard;
    if (*customShadow == 0) return Shadow::none;
    if (*customShadow == 0.5) return Shadow::light;
    return Shadow::standard;
}

void ZoomBackdropPreferences::setShadow(Shadow shadow) {
    customShadow = shadow == Shadow::none    ? std::optional<double>(0)
                   : shadow == Shadow::light ? std::optional<double>(0.5)
                                             : std::nullopt;
}

ZoomRenderStyle ZoomBackdropPreferences::renderStyle() const {
    return renderStyle(UserDefaults::standard());
}

ZoomRenderStyle ZoomBackdropPreferences::renderStyle(const UserDefaults& defaults) const {
    const ZoomRenderStyle& preset = ZoomRenderStyle::blurredBackdropPreset();
    ZoomRenderStyle style = preset;
    style.blurredBackdrop = mode != ZoomBackdropMode::off;
    style.constantCard = mode == ZoomBackdropMode::fullClip;
    style.background = background;
    if (background.kind == ZoomBackdropBackground::Kind::image &&
        !ZoomBackdropFeatureFlags::imageBackgroundEnabled(defaults))
        style.background = ZoomBackdropBackground::contentBlur();

    // The size presets scale the card preset's padding, blur, corners and shadow.
    const double presetPadding = 1 - preset.paddingScale;
    double sizePadding = preset.paddingScale;
    double cornerRadius = preset.cornerRadius;
    double shadowRadius = preset.shadowRadius;
    double shadowOpacity = preset.shadowOpacity;
    double shadowOffsetY = preset.shadowOffsetY;
    switch (size) {
        case ZoomBackdropSize::subtle:
            sizePadding = 1 - presetPadding * 0.5;
            cornerRadius = preset.cornerRadius * 0.75;
            shadowRadius = preset.shadowRadius * 0.6;
            shadowOpacity = preset.shadowOpacity * 0.8;
            shadowOffsetY = preset.shadowOffsetY * 0.6;
            break;
        case ZoomBackdropSize::balanced:
            break;
        case ZoomBackdropSize::bold:
            sizePadding = 1 - presetPadding * 1.6;
            style.blurRadius = preset.blurRadius * 1.33;
            cornerRadius = preset.cornerRadius * 1.5;
            shadowRadius = preset.shadowRadius * 1.35;
            shadowOpacity = std::min(1.0, preset.shadowOpacity * 1.15);
            shadowOffsetY = preset.shadowOffsetY * 1.4;
            break;
    }

    if (customPadding) {
        const double padding = *customPadding;
        style.paddingScale =
            !(padding >= paddingMinimum) ? paddingMinimum : std::min(padding, paddingMaximum);
        style.screenOnlyCanvasPaddingFraction = (1 - style.paddingScale) * 0.5;
    } else {
        style.paddingScale = sizePadding;
        style.screenOnlyCanvasPaddingFraction.reset();
    }
    style.cornerRadius = corners() == Corners::square ? 0 : cornerRadius;
    const double shadowStrength = shadow() == Shadow::none ? 0 : shadow() == Shadow::light ? 0.5 : 1;
    style.shadowRadius = shadowRadius * shadowStrength;
    style.shadowOpacity = shadowOpacity * shadowStrength;
    style.shadowOffsetY = shadowOffsetY * shadowStrength;
    return style;
}

Json ZoomBackdropPreferences::toJson() const {
    Json object{{"mode", rawValue(mode)}, {"background", background.toJson()}, {"size", rawValue(size)}};
    zoomjson::putOptional(object, "customPadding", customPadding);
    zoomjson::putOptional(object, "customCornerRadius", customCornerRadius);
    zoomjson::putOptional(object, "customShadow", customShadow);
    return object;
}

ZoomBackdropPreferences ZoomBackdropPreferences::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomBackdropPreferences preferences;
    auto mode = zoomBackdropModeFromRawValue(json::requiredString(value, "mode", path));
    if (!mode) zoomjson::fail(zoomjson::joinPath(path, "mode"), "unknown backdrop mode");
    preferences.mode = *mode;
    auto background = value.find("background");
    if (background == value.end()) zoomjson::fail(zoomjson::joinPath(path, "background"), "missing");
    preferences.background = ZoomBackdropBackground::fromJson(*background);
    auto size = zoomBackdropSizeFromRawValue(json::requiredString(value, "size", path));
    if (!size) zoomjson::fail(zoomjson::joinPath(path, "size"), "unknown backdrop size");
    preferences.size = *size;
    preferences.customPadding = json::optionalDouble(value, "customPadding", path);
    preferences.customCornerRadius = json::optionalDouble(value, "customCornerRadius", path);
    preferences.customShadow = json::optionalDouble(value, "customShadow", path);
    return preferences;
}

}  // namespace doziv
