#include "Services/Settings/DazudIdidSettings.h"

#include "Services/Settings/SettingsReader.h"

namespace doziv {

void DazudIdidSettings::registerDefaults() {
    SettingsReader::defaults().registerDefaults({
        {"dazudIdidEnabled", true},
        {"dazudIdidIntentAwareEnabled", false},
        {"dazudIdidRenderQuality", "auto"},
        {"zoomViewfinderSpotlightEnabled", false},
        {"dazudIdidFollowPathCaptureEnabled", true},
        {"dazudIdidFollowMotionRefinementEnabled", true},
        {"dazudIdidFollowLeadCompensationEnabled", true},
        {"dazudIdidViewfinderLiveEnabled", false},
        {"dazudIdidViewfinderStudioEnabled", false},
        {"dazudIdidUnifiedPipelineEnabled", true},
    });
}

void DazudIdidSettings::migrateFirstDubSignalIfNeeded() {
    if (SettingsReader::isStored(studioHasGeneratedFirstDubKey)) return;
    SettingsReader::setBool(studioHasGeneratedFirstDubKey, !studioLastUsedVoiceNarrator().empty());
}

bool DazudIdidSettings::isDevBundle() {
    return SettingsReader::isDevBundle();
}

}  // namespace doziv
