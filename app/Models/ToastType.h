#pragma once
#include <string_view>

namespace doziv {

enum class ToastType { info, warning, error, success };

// A palette colour of the shell (sRGB components); light and dark appearance.
struct PaletteColor {
    std::string_view name;
    double light[3];
    double dark[3];
};

// The shortest time a toast of this type stays on screen, in seconds.
double baseDuration(ToastType type);
const PaletteColor& color(ToastType type);      // the accent stripe
const PaletteColor& textColor(ToastType type);  // the badge symbol and tint

}  // namespace doziv
