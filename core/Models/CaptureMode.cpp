#include "Models/CaptureMode.h"

namespace doziv {

std::string_view rawValue(CaptureMode mode) {
    switch (mode) {
        case CaptureMode::screen:
            return "screen";
        case CaptureMode::window:
            return "window";
        case CaptureMode::region:
            return "region";
        case CaptureMode::camera:
            return "camera";
    }
    return "screen";
}

std::optional<CaptureMode> captureModeFromRawValue(std::string_view text) {
    for (CaptureMode mode :
         {CaptureMode::screen, CaptureMode::window, CaptureMode::region, CaptureMode::camera}) {
        if (rawValue(mode) == text) return mode;
    }
    return std::nullopt;
}

}  // namespace doziv
