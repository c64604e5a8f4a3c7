#include "Services/Settings/StudioEditingSettings.h"

#include "Services/Settings/SettingsReader.h"

#include <algorithm>

namespace doziv {

bool StudioEditingSettings::isStudioShellV2Enabled() {
    return SettingsReader::switchValue(studioShellV2EnabledKey, true);
}

bool StudioEditingSettings::isStudioTransportBarEnabled() {
    return SettingsReader::switchValue(studioTransportBarEnabledKey, true);
}

bool StudioEditingSettings::isStudioInspectorCollapseEnabled() {
    return SettingsReader::switchValue(studioInspectorCollapseEnabledKey, true);
}

bool StudioEditingSettings::isStudioTimelineResizeEnabled() {
    return SettingsReader::switchValue(studioTimelineResizeEnabledKey, true);
}

bool StudioEditingSettings::isTimelineLaneGrammarEnabled() {
    return SettingsReader::switchValue(timelineLaneGrammarEnabledKey, true);
}

bool StudioEditingSettings::isTimelineLaneOrderEnabled() {
    return SettingsReader::switchValue(timelineLaneOrderEnabledKey, true);
}

bool StudioEditingSettings::isStudioEmptyLaneCollapseEnabled() {
    return SettingsReader::switchValue(studioEmptyLaneCollapseEnabledKey, true);
}

bool StudioEditingSettings::isStudioLaneDirectManipulationEnabled() {
    return SettingsReader::switchValue(studioLaneDirectManipulationEnabledKey, true);
}

bool StudioEditingSettings::isStudioPlayheadGrabEnabled() {
    return SettingsReader::switchValue(studioPlayheadGrabEnabledKey, true);
}

bool StudioEditingSettings::isStudioWheelZoomEnabled() {
    return SettingsReader::switchValue(studioWheelZoomEnabledKey, true);
}

bool StudioEditingSettings::isZoomSelectionBarEnabled() {
    return SettingsReader::switchValue(zoomSelectionBarEnabledKey, true);
}

bool StudioEditingSettings::isUnifiedTrimToolEnabled() {
    return SettingsReader::switchValue(unifiedTrimToolEnabledKey, true);
}

bool StudioEditingSettings::isTimelineVideoTrimEnabled() {
    return SettingsReader::switchValue(timelineVideoTrimEnabledKey, true);
}

bool StudioEditingSettings::isTimelineSectionCutEnabled() {
    return SettingsReader::switchValue(timelineSectionCutEnabledKey, true);
}

bool StudioEditingSettings::isTimelineSpeedRegionsEnabled() {
    return SettingsReader::switchValue(timelineSpeedRegionsEnabledKey, true);
}

bool StudioEditingSettings::isRemoveSilencesEnabled() {
    return SettingsReader::switchValue(removeSilencesEnabledKey, true);
}

bool StudioEditingSettings::isRemoveSilencesWYSIWYGEnabled() {
    return SettingsReader::switchValue(removeSilencesWYSIWYGKey, true);
}

bool StudioEditingSettings::isFillerWordRemovalEnabled() {
    return SettingsReader::switchValue(fillerWordRemovalEnabledKey, true);
}

bool StudioEditingSettings::isFlaggedTabEnabled() {
    return SettingsReader::switchValue(flaggedTabEnabledKey, true);
}

bool StudioEditingSettings::isSilencesPanelEntryEnabled() {
    return SettingsReader::switchValue(silencesPanelEntryEnabledKey, true);
}

bool StudioEditingSettings::isAudioLaneEditingEnabled() {
    return SettingsReader::switchValue(audioLaneEditingEnabledKey, true);
}

bool StudioEditingSettings::isStudioCaptionsEnabled() {
    return SettingsReader::switchValue(studioCaptionsEnabledKey, true);
}

bool StudioEditingSettings::isCaptionsPanelOnlyEnabled() {
    return SettingsReader::switchValue(captionsPanelOnlyEnabledKey, true);
}

bool StudioEditingSettings::isStudioCaptionDragEnabled() {
    return SettingsReader::switchValue(studioCaptionDragEnabledKey, true);
}

bool StudioEditingSettings::isVideoRedactionEnabled() {
    return SettingsReader::switchValue(videoRedactionEnabledKey, true);
}

bool StudioEditingSettings::isRedactionEditingV2Enabled() {
    return SettingsReader::switchValue(redactionEditingV2EnabledKey, true);
}

bool StudioEditingSettings::isRedactionLiveDragPreviewEnabled() {
    return SettingsReader::switchValue(redactionLiveDragPreviewEnabledKey, true);
}

bool StudioEditingSettings::isMaskPanelOnlyEnabled() {
    return SettingsReader::switchValue(maskPanelOnlyEnabledKey, true);
}

bool StudioEditingSettings::isMaskHighlightsEnabled() {
    return SettingsReader::switchValue(maskHighlightsEnabledKey, true);
}

bool StudioEditingSettings::isMaskOverlayComposeEnabled() {
    if (SettingsReader::isDevBundle()) return true;
    return SettingsReader::switchValue(maskOverlayComposeEnabledKey, true);
}

bool StudioEditingSettings::isStepMarkerLiveDragPreviewEnabled() {
    return SettingsReader::switchValue(stepMarkerLiveDragPreviewEnabledKey, true);
}

bool StudioEditingSettings::isSocialBadgesEnabled() {
    return SettingsReader::switchValue(socialBadgesEnabledKey, true);
}

bool StudioEditingSettings::isCreatorBadgesEnabled() {
    return SettingsReader::switchValue(creatorBadgesEnabledKey, true);
}

bool StudioEditingSettings::isStudioOverlayPreviewEnabled() {
    return SettingsReader::switchValue(studioOverlayPreviewEnabledKey, true);
}

bool StudioEditingSettings::isStudioMultiLanguageShareSheetEnabled() {
    return SettingsReader::switchValue(studioMultiLanguageShareSheetEnabledKey, true);
}

bool StudioEditingSettings::isAutoTitleEnabled() {
    return SettingsReader::switchValue(autoTitleEnabledKey, true);
}

bool StudioEditingSettings::isStudioRevealGateEnabled() {
    return SettingsReader::switchValue(studioRevealGateEnabledKey, true);
}

bool StudioEditingSettings::automaticallyFollowsTimelinePlayback() {
    return SettingsReader::switchValue(automaticTimelineFollowingKey, true);
}

void StudioEditingSettings::setAutomaticallyFollowsTimelinePlayback(bool enabled) {
    SettingsReader::setBool(automaticTimelineFollowingKey, enabled);
}

bool StudioEditingSettings::isPreviewMuted() {
    return SettingsReader::switchValue(studioPreviewMutedKey, false);
}
bool StudioEditingSettings::isTypingSpeedupProposalsEnabled() {
    if (!isTimelineSpeedRegionsEnabled()) return false;
    return SettingsReader::switchValue(typingSpeedupProposalsEnabledKey, true);
}

float StudioEditingSettings::previewVolume() {
    const auto stored = SettingsReader::number(studioPreviewVolumeKey);
    if (!stored) return 1.0f;
    if (!(*stored > 0)) return 0.0f;
    return static_cast<float>(std::min(*stored, 1.0));
}

void StudioEditingSettings::setPreviewVolume(float volume) {
    const double clamped = volume > 0 ? std::min(static_cast<double>(volume), 1.0) : 0.0;
    SettingsReader::setDouble(studioPreviewVolumeKey, clamped);
}

void StudioEditingSettings::setPreviewMuted(bool muted) {
    SettingsReader::setBool(studioPreviewMutedKey, muted);
}

}  // namespace doziv
