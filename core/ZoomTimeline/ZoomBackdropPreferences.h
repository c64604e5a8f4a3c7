#pragma once
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomBackdropBackground.h"

#include <optional>
#include <string_view>

namespace doziv {

class UserDefaults;
struct ZoomRenderStyle;

enum class ZoomBackdropMode { off, fullClip, zoomsOnly };
enum class ZoomBackdropSize { subtle, balanced, bold };
std::string_view rawValue(ZoomBackdropMode mode);
std::string_view rawValue(ZoomBackdropSize size);
std::optional<ZoomBackdropMode> zoomBackdropModeFromRawValue(std::string_view text);
std::optional<ZoomBackdropSize> zoomBackdropSizeFromRawValue(std::string_view text);

// The user's backdrop choice: when it applies, what lies behind the screen card, and the card's size
// with optional custom padding, corners and shadow. Reading keeps custom values as stored; making a
// record or canonicalising brings them into their meaningful forms.
struct ZoomBackdropPreferences {
    enum class Corners { square, rounded };
    enum class Shadow { none, light, standard };

    static constexpr double paddingMinimum = 0.5;
    static constexpr double paddingMaximum = 0.98;

    ZoomBackdropMode mode = ZoomBackdropMode::off;
    ZoomBackdropBackground background;
    ZoomBackdropSize size = ZoomBackdropSize::balanced;
    std::optional<double> customPadding;
    std::optional<double> customCornerRadius;
    std::optional<double> customShadow;

    static ZoomBackdropPreferences make(ZoomBackdropMode mode, ZoomBackdropBackground background,
                                        ZoomBackdropSize size,
                                        std::optional<double> customPadding = std::nullopt,
                                        std::optional<double> customCornerRadius = std::nullopt,
                                        std::optional<double> customShadow = std::nullopt);
    static const ZoomBackdropPreferences& recommended();

    ZoomBackdropPreferences canonicalized() const;
    Corners corners() const;
    void setCorners(Corners corners);
    Shadow shadow() const;
    void setShadow(Shadow shadow);

    // The render style these preferences draw. Reads the image-background switch from `defaults`.
    ZoomRenderStyle renderStyle(const UserDefaults& defaults) const;
    ZoomRenderStyle renderStyle() const;  // the standard defaults

    Json toJson() const;
    static ZoomBackdropPreferences fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomBackdropPreferences&, const ZoomBackdropPreferences&) = default;
};

}  // namespace doziv
