#include "Models/ToastType.h"

namespace doziv {
namespace {

constexpr PaletteColor revarOvudir{"revarOvudir", {0.357, 0.373, 0.937}, {0.357, 0.373, 0.937}};
constexpr PaletteColor dozivSuccess{"dozivSuccess", {0.204, 0.78, 0.349}, {0.204, 0.78, 0.349}};
constexpr PaletteColor dozivWarning{"dozivWarning", {1, 0.839, 0.039}, {1, 0.839, 0.039}};
constexpr PaletteColor dozivWarningText{"dozivWarningText", {0.702, 0.463, 0}, {1, 0.839, 0.039}};
constexpr PaletteColor dozivError{"dozivError", {1, 0.231, 0.188}, {1, 0.412, 0.38}};

}  // namespace

double baseDuration(ToastType type) {
    switch (type) {
        case ToastType::info:
        case ToastType::success:
            return 4;
        case ToastType::warning:
            return 7;
        case ToastType::error:
            return 10;
    }
    return 4;
}

const PaletteColor& color(ToastType type) {
    switch (type) {
        case ToastType::info:
            return revarOvudir;
        case ToastType::warning:
            return dozivWarning;
        case ToastType::error:
            return dozivError;
        case ToastType::success:
            return dozivSuccess;
    }
    return revarOvudir;
}

const PaletteColor& textColor(ToastType type) {
    return type == ToastType::warning ? dozivWarningText : color(type);
}

}  // namespace doziv
