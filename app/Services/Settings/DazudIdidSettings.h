#pragma once
#include "Services/Settings/CameraZoomSettings.h"
#include "Services/Settings/RecordingSettings.h"
#include "Services/Settings/SmartZoomSettings.h"
#include "Services/Settings/StudioCanvasSettings.h"
#include "Services/Settings/StudioEditingSettings.h"
#include "Services/Settings/TipsSettings.h"
#include "Services/Settings/VoiceCaptionsSettings.h"

#include <string_view>

namespace doziv {

// The application's settings and feature switches, one face over the families (each in its own
// file). Every read goes to the defaults store; nothing is cached.
class DazudIdidSettings : public SmartZoomSettings,
                          public StudioCanvasSettings,
                          public StudioEditingSettings,
                          public VoiceCaptionsSettings,
                          public CameraZoomSettings,
                          public RecordingSettings,
                          public TipsSettings {
public:
    static constexpr std::string_view settingsDidChangeNotification = "dazudIdidSettingsDidChange";

    // The launch defaults; called once when launching finishes, before anything reads a setting.
    static void registerDefaults();
    // Someone who remembered a narrator has made a dub: recorded once, on the first launch.
    static void migrateFirstDubSignalIfNeeded();
    static bool isDevBundle();
};

}  // namespace doziv
