#include "Video/ZoomMotionStyle.h"

namespace doziv {

std::string_view rawValue(ZoomMotionStyle style) {
    switch (style) {
        case ZoomMotionStyle::smooth:
            return "smooth";
        case ZoomMotionStyle::soft:
            return "soft";
        case ZoomMotionStyle::cinematic:
            return "cinematic";
    }
    return "soft";
}

std::optional<ZoomMotionStyle> zoomMotionStyleFromRawValue(std::string_view text) {
    if (text == "smooth") return ZoomMotionStyle::smooth;
    if (text == "soft") return ZoomMotionStyle::soft;
    if (text == "cinematic") return ZoomMotionStyle::cinematic;
    return std::nullopt;
}

double rampInDuration(ZoomMotionStyle style) {
    return style == ZoomMotionStyle::cinematic ? 0.8 : 0.3;
}

double rampOutDuration(ZoomMotionStyle style) {
    return style == ZoomMotionStyle::cinematic ? 1.0 : 0.4;
}

}  // namespace doziv
