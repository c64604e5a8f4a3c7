#include "Services/Settings/VoiceCaptionsSettings.h"

#include "Services/Settings/SettingsReader.h"

namespace doziv {

bool VoiceCaptionsSettings::isStudioVoiceAndLanguageEnabled() {
    return SettingsReader::switchValue(studioVoiceAndLanguageEnabledKey, true);
}

void VoiceCaptionsSettings::setStudioVoiceAndLanguageEnabled(bool enabled) {
    SettingsReader::setBool(studioVoiceAndLanguageEnabledKey, enabled);
}

bool VoiceCaptionsSettings::isMyVoiceCloningEnabled() {
    return SettingsReader::switchValue(myVoiceCloningEnabledKey, true);
}

void VoiceCaptionsSettings::setMyVoiceCloningEnabled(bool enabled) {
    SettingsReader::setBool(myVoiceCloningEnabledKey, enabled);
}

bool VoiceCaptionsSettings::isTTSTonePresetsEnabled() {
    return SettingsReader::switchValue(ttsTonePresetsEnabledKey, true);
}

void VoiceCaptionsSettings::setTTSTonePresetsEnabled(bool enabled) {
    SettingsReader::setBool(ttsTonePresetsEnabledKey, enabled);
}

bool VoiceCaptionsSettings::isTTSReduceSilenceEnabled() {
    return SettingsReader::switchValue(ttsReduceSilenceEnabledKey, true);
}

void VoiceCaptionsSettings::setTTSReduceSilenceEnabled(bool enabled) {
    SettingsReader::setBool(ttsReduceSilenceEnabledKey, enabled);
}

bool VoiceCaptionsSettings::isTTSWebSocketTimestampsEnabled() {
    return SettingsReader::switchValue(ttsWebSocketTimestampsEnabledKey, true);
}

void VoiceCaptionsSettings::setTTSWebSocketTimestampsEnabled(bool enabled) {
    SettingsReader::setBool(ttsWebSocketTimestampsEnabledKey, enabled);
}

bool VoiceCaptionsSettings::isDubSpeedFitEnabled() {
    return SettingsReader::switchValue(dubSpeedFitEnabledKey, true);
}

void VoiceCaptionsSettings::setDubSpeedFitEnabled(bool enabled) {
    SettingsReader::setBool(dubSpeedFitEnabledKey, enabled);
}

bool VoiceCaptionsSettings::isDubGapBorrowingEnabled() {
    return SettingsReader::switchValue(dubGapBorrowingEnabledKey, true);
}

void VoiceCaptionsSettings::setDubGapBorrowingEnabled(bool enabled) {
    SettingsReader::setBool(dubGapBorrowingEnabledKey, enabled);
}

bool VoiceCaptionsSettings::isDubCueNormalizationEnabled() {
    return SettingsReader::switchValue(dubCueNormalizationEnabledKey, true);
}

void VoiceCaptionsSettings::setDubCueNormalizationEnabled(bool enabled) {
    SettingsReader::setBool(dubCueNormalizationEnabledKey, enabled);
}

bool VoiceCaptionsSettings::isVoiceTempKeyTransportEnabled() {
    return SettingsReader::switchValue(voiceTempKeyTransportEnabledKey, true);
}

void VoiceCaptionsSettings::setVoiceTempKeyTransportEnabled(bool enabled) {
    SettingsReader::setBool(voiceTempKeyTransportEnabledKey, enabled);
}

bool VoiceCaptionsSettings::isCaptionsSoftOfferEnabled() {
    return SettingsReader::switchValue(captionsSoftOfferEnabledKey, true);
}

void VoiceCaptionsSettings::setCaptionsSoftOfferEnabled(bool enabled) {
    SettingsReader::setBool(captionsSoftOfferEnabledKey, enabled);
}
bool VoiceCaptionsSettings::resolvedSonioxUsageReportEnabled(const UserDefaults& defaults,
                                                             bool honoursLocalOptOut) {
    if (!honoursLocalOptOut) return true;
    const auto stored = defaults.object(std::string(sonioxUsageReportEnabledKey));
    return stored && stored->is_boolean() ? stored->get<bool>() : true;
}

bool VoiceCaptionsSettings::isSonioxUsageReportEnabled() {
    return resolvedSonioxUsageReportEnabled(SettingsReader::defaults(), SettingsReader::isDevBundle());
}

void VoiceCaptionsSettings::setSonioxUsageReportEnabled(bool enabled) {
    SettingsReader::setBool(sonioxUsageReportEnabledKey, enabled);
}

double VoiceCaptionsSettings::voiceObservedUploadBytesPerSecond() {
    return SettingsReader::number(voiceUploadBytesPerSecondKey).value_or(0);
}

void VoiceCaptionsSettings::setVoiceObservedUploadBytesPerSecond(double bytesPerSecond) {
    SettingsReader::setDouble(voiceUploadBytesPerSecondKey, bytesPerSecond);
}

bool VoiceCaptionsSettings::isLocalWhisperCaptionsEnabled() {
    return SettingsReader::optionalSwitch(localWhisperCaptionsEnabledKey) != false;
}

void VoiceCaptionsSettings::setLocalWhisperCaptionsEnabled(bool enabled) {
    SettingsReader::setBool(localWhisperCaptionsEnabledKey, enabled);
}

bool VoiceCaptionsSettings::useCloudTranscription() {
    return SettingsReader::marker(useCloudTranscriptionKey);
}

void VoiceCaptionsSettings::setUseCloudTranscription(bool use) {
    SettingsReader::setBool(useCloudTranscriptionKey, use);
}

bool VoiceCaptionsSettings::hasDismissedCaptionsSoftOffer() {
    return SettingsReader::marker(captionsSoftOfferDismissedKey);
}

void VoiceCaptionsSettings::setHasDismissedCaptionsSoftOffer(bool dismissed) {
    SettingsReader::setBool(captionsSoftOfferDismissedKey, dismissed);
}

bool VoiceCaptionsSettings::hasShownCaptionsFirstVisitMode() {
    return SettingsReader::marker(captionsFirstVisitModeShownKey);
}

void VoiceCaptionsSettings::setHasShownCaptionsFirstVisitMode(bool shown) {
    SettingsReader::setBool(captionsFirstVisitModeShownKey, shown);
}

std::string VoiceCaptionsSettings::studioCaptionsPreferredPreset() {
    return SettingsReader::text(studioCaptionsPreferredPresetKey);
}

void VoiceCaptionsSettings::setStudioCaptionsPreferredPreset(std::string_view preset) {
    SettingsReader::setText(studioCaptionsPreferredPresetKey, preset);
}

std::string VoiceCaptionsSettings::studioCaptionsLanguageHint() {
    return SettingsReader::text(studioCaptionsLanguageHintKey);
}

void VoiceCaptionsSettings::setStudioCaptionsLanguageHint(std::string_view hint) {
    SettingsReader::setText(studioCaptionsLanguageHintKey, hint);
}

std::string VoiceCaptionsSettings::studioLastUsedVoiceNarrator() {
    return SettingsReader::text(studioLastUsedVoiceNarratorKey);
}

void VoiceCaptionsSettings::setStudioLastUsedVoiceNarrator(std::string_view narrator) {
    SettingsReader::setText(studioLastUsedVoiceNarratorKey, narrator);
}

bool VoiceCaptionsSettings::studioHasGeneratedFirstDub() {
    return SettingsReader::marker(studioHasGeneratedFirstDubKey);
}

void VoiceCaptionsSettings::setStudioHasGeneratedFirstDub(bool generated) {
    SettingsReader::setBool(studioHasGeneratedFirstDubKey, generated);
}

}  // namespace doziv
