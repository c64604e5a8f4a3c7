#include "AutoZoom/ZoomFollowSpeed.h"

namespace doziv {

std::string_view rawValue(ZoomFollowSpeed speed) {
    switch (speed) {
        case ZoomFollowSpeed::responsive:
            return "responsive";
        case ZoomFollowSpeed::smooth:
            return "smooth";
        case ZoomFollowSpeed::cinematic:
            return "cinematic";
    }
    return "cinematic";
}

std::optional<ZoomFollowSpeed> zoomFollowSpeedFromRawValue(std::string_view text) {
    for (ZoomFollowSpeed speed : allZoomFollowSpeeds)
        if (rawValue(speed) == text) return speed;
    return std::nullopt;
}

double springOmega(ZoomFollowSpeed speed) {
    switch (speed) {
        case ZoomFollowSpeed::responsive:
            return 12;
        case ZoomFollowSpeed::smooth:
            return 8;
        case ZoomFollowSpeed::cinematic:
            return 5;
    }
    return 5;
}

}  // namespace doziv
