#include "ZoomTimeline/ZoomBackdropFeatureFlags.h"

namespace doziv {

bool ZoomBackdropFeatureFlags::imageBackgroundEnabled(const UserDefaults& defaults) {
    return defaults.isEnabledUnlessFalse(imageBackgroundKey);
}

bool ZoomBackdropFeatureFlags::wallpaperImagesEnabled(const UserDefaults& defaults) {
    return defaults.isEnabledUnlessFalse(wallpaperImagesKey);
}

bool ZoomBackdropFeatureFlags::presetsEnabled(const UserDefaults& defaults) {
    return defaults.isEnabledUnlessFalse(presetsKey);
}

}  // namespace doziv
