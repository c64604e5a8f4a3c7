#pragma once
#include "Utilities/UserDefaults.h"

namespace doziv {

// The three backdrop switches of the user defaults. Each is on unless stored as Boolean false.
struct ZoomBackdropFeatureFlags {
    static constexpr const char* imageBackgroundKey = "enableBackdropImageBackground";
    static constexpr const char* wallpaperImagesKey = "enableBackdropWallpaperImages";
    static constexpr const char* presetsKey = "enableBackdropPresets";

    // Picture backgrounds; off draws an image background as the recording's blur.
    static bool imageBackgroundEnabled(const UserDefaults& defaults = UserDefaults::standard());
    // Wallpapers drawn from picture resources; off offers only the drawn ones.
    static bool wallpaperImagesEnabled(const UserDefaults& defaults = UserDefaults::standard());
    // The studio's saved backdrop presets.
    static bool presetsEnabled(const UserDefaults& defaults = UserDefaults::standard());
};

}  // namespace doziv
