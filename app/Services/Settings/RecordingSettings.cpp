#include "Services/Settings/RecordingSettings.h"

#include "Services/Settings/SettingsReader.h"

namespace doziv {

bool RecordingSettings::isLiveRewindEnabled() {
    return SettingsReader::switchValue(liveRewindEnabledKey, true);
}

bool RecordingSettings::isRetakeMarksEnabled() {
    return SettingsReader::switchValue(retakeMarksEnabledKey, true);
}

bool RecordingSettings::isStepMarkersEnabled() {
    return SettingsReader::switchValue(stepMarkersEnabledKey, true);
}

bool RecordingSettings::isStepMarkerAppContextCaptureEnabled() {
    return SettingsReader::switchValue(stepMarkerAppContextKey, true);
}

bool RecordingSettings::isClickAXContextCaptureEnabled() {
    return SettingsReader::switchValue(clickAXContextCaptureKey, true);
}

bool RecordingSettings::isElectronAXActivationEnabled() {
    return SettingsReader::switchValue(electronAXActivationKey, true);
}

bool RecordingSettings::isDraftWorkflowEnabled() {
    return SettingsReader::switchValue(draftWorkflowEnabledKey, true);
}

bool RecordingSettings::isDraftInboxEnabled() {
    return SettingsReader::switchValue(draftInboxEnabledKey, true);
}

bool RecordingSettings::isLegacyProcessingRetired() {
    return SettingsReader::switchValue(retireLegacyProcessingKey, true);
}

bool RecordingSettings::isStudioSharePolishedBeatEnabled() {
    return SettingsReader::switchValue(studioSharePolishedBeatEnabledKey, true);
}

bool RecordingSettings::isSimpleShareFlatFirstEnabled() {
    return SettingsReader::switchValue(simpleShareFlatFirstEnabledKey, false);
}

bool RecordingSettings::isPublishKitEnabled() {
    return SettingsReader::switchValue(publishKitEnabledKey, true);
}

bool RecordingSettings::isLibraryEditEnabled() {
    return SettingsReader::switchValue(libraryEditEnabledKey, true);
}

bool RecordingSettings::isLibraryPromotionEnabled() {
    return SettingsReader::switchValue(libraryPromotionEnabledKey, true);
}

bool RecordingSettings::isLibrarySignInBannerEnabled() {
    return SettingsReader::switchValue(librarySignInBannerKey, true);
}

bool RecordingSettings::isSignOutLandingOnQuickRecord() {
    return SettingsReader::switchValue(signOutLandsOnQuickRecordKey, true);
}

bool RecordingSettings::isCameraBubbleDeferredOnAutoLanding() {
    return SettingsReader::switchValue(deferCameraBubbleOnAutoLandingKey, false);
}

bool RecordingSettings::isGuideBuilderEnabled() {
    return SettingsReader::switchValue(guideBuilderEnabledKey, true);
}

bool RecordingSettings::isGuideValueFirstLocalRunEnabled() {
    return SettingsReader::switchValue(guideValueFirstLocalRunKey, true);
}

bool RecordingSettings::isGuideExportWatermarkEnabled() {
    return SettingsReader::switchValue(guideExportWatermarkKey, true);
}

bool RecordingSettings::isGuideShareSignInOfferEnabled() {
    return SettingsReader::switchValue(guideShareSignInOfferKey, true);
}

bool RecordingSettings::isGuideAIUpsellEnabled() {
    return SettingsReader::switchValue(guideAIUpsellKey, true);
}
namespace {

std::optional<std::filesystem::path> existingFile(std::string_view key) {
    const auto path = SettingsReader::text(key);
    if (path.empty()) return std::nullopt;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    return std::filesystem::path(path);
}

}  // namespace

std::optional<std::filesystem::path> RecordingSettings::pendingDraftMasterURL() {
    return existingFile(pendingReviewMasterURLKey);
}

std::optional<std::filesystem::path> RecordingSettings::pendingDraftSidecarURL() {
    return existingFile(pendingReviewSidecarURLKey);
}

bool RecordingSettings::isDraftExplicit() {
    return SettingsReader::marker(draftExplicitKey);
}

bool RecordingSettings::shouldShowDraftInbox() {
    if (!isDraftInboxEnabled() && !(isDraftWorkflowEnabled() && isDraftExplicit())) return false;
    return pendingDraftMasterURL() && pendingDraftSidecarURL();
}

bool RecordingSettings::usesShareBubblePostStop(bool bubbleEnabled, bool isAuthenticated) {
    return bubbleEnabled && (isLegacyProcessingRetired() || isAuthenticated);
}

}  // namespace doziv
