#include "Services/Settings/SmartZoomSettings.h"

#include "Services/Settings/SettingsReader.h"

#include <algorithm>
#include <cmath>

namespace doziv {

bool SmartZoomSettings::isDazudIdidEnabled() {
    return SettingsReader::switchValue(dazudIdidEnabledKey, true);
}

bool SmartZoomSettings::isUnifiedZoomPipelineEnabled() {
    return SettingsReader::switchValue(unifiedZoomPipelineEnabledKey, true);
}

bool SmartZoomSettings::isFollowPathCaptureEnabled() {
    return SettingsReader::switchValue(followPathCaptureEnabledKey, true);
}

bool SmartZoomSettings::isFollowMotionRefinementEnabled() {
    return SettingsReader::switchValue(followMotionRefinementEnabledKey, true);
}

bool SmartZoomSettings::isFollowLeadCompensationEnabled() {
    return SettingsReader::switchValue(followLeadCompensationEnabledKey, true);
}

bool SmartZoomSettings::isFramingAutoSteadyEnabled() {
    return SettingsReader::switchValue(framingAutoSteadyEnabledKey, true);
}

bool SmartZoomSettings::isCursorTraceEnabled() {
    if (SettingsReader::isDevBundle()) return true;
    return SettingsReader::switchValue(cursorTraceEnabledKey, true);
}

bool SmartZoomSettings::isCursorShapesEnabled() {
    if (SettingsReader::isDevBundle()) return true;
    return SettingsReader::switchValue(cursorShapesEnabledKey, true);
}

bool SmartZoomSettings::isCursorRerenderEnabled() {
    if (SettingsReader::isDevBundle()) return true;
    return SettingsReader::switchValue(cursorRerenderEnabledKey, true);
}

bool SmartZoomSettings::isPresentationRenderOverlaysEnabled() {
    if (SettingsReader::isDevBundle()) return true;
    return SettingsReader::switchValue(presentationRenderOverlaysEnabledKey, true);
}

bool SmartZoomSettings::isOverlaysWithDesignEnabled() {
    if (SettingsReader::isDevBundle()) return true;
    return SettingsReader::switchValue(overlaysWithDesignEnabledKey, true);
}

bool SmartZoomSettings::isViewfinderSpotlightEnabled() {
    return SettingsReader::switchValue(viewfinderSpotlightKey, false);
}
void SmartZoomSettings::setFramingAutoSteadyEnabled(bool enabled) {
    SettingsReader::setBool(framingAutoSteadyEnabledKey, enabled);
}

double SmartZoomSettings::followLeadFactor() {
    if (!isFollowLeadCompensationEnabled()) return 0;
    const auto stored = SettingsReader::number(followLeadFactorKey);
    if (!stored) return 1.0;
    if (!std::isfinite(*stored)) return 1.0;
    return std::clamp(*stored, 0.0, 1.0);
}

bool SmartZoomSettings::showHiddenSettingsSections() {
    return SettingsReader::marker(hiddenSettingsSectionsKey);
}

bool SmartZoomSettings::isViewfinderEnabled(bool forStudioMode) {
    if (!showHiddenSettingsSections()) return false;
    return SettingsReader::switchValue(forStudioMode ? viewfinderStudioEnabledKey : viewfinderLiveEnabledKey,
                                       false);
}

std::string_view SmartZoomSettings::exportCodec() {
    return SettingsReader::text(exportCodecKey) == "hevc" ? "hevc" : "h264";
}

void SmartZoomSettings::setZoomStrength(std::string_view strengthRawValue) {
    if (strengthRawValue == "balanced") {
        SettingsReader::remove(zoomStrengthKey);
    } else {
        SettingsReader::setText(zoomStrengthKey, strengthRawValue);
    }
}

}  // namespace doziv
