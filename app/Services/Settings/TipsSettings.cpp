#include "Services/Settings/TipsSettings.h"

#include "Services/Settings/SettingsReader.h"
#include "Services/Settings/StudioEditingSettings.h"

#include <atomic>

namespace doziv {
namespace {

std::atomic<bool> guideNudgeCreditBurned{false};

void addOne(std::string_view key) {
    SettingsReader::setInteger(key, SettingsReader::counter(key) + 1);
}

}  // namespace

bool TipsSettings::shouldShowReviewCoach() {
    return !SettingsReader::marker(reviewCoachShownKey);
}

void TipsSettings::markReviewCoachShown() {
    SettingsReader::setBool(reviewCoachShownKey, true);
}

bool TipsSettings::shouldShowFollowFirstSegmentCallout() {
    return !SettingsReader::marker(followFocusFirstSegmentCalloutShownKey);
}

void TipsSettings::markFollowFirstSegmentCalloutShown() {
    SettingsReader::setBool(followFocusFirstSegmentCalloutShownKey, true);
}

bool TipsSettings::shouldShowCameraIntroNudge() {
    return !SettingsReader::marker(cameraIntroNudgeShownKey);
}

void TipsSettings::markCameraIntroNudgeShown() {
    SettingsReader::setBool(cameraIntroNudgeShownKey, true);
}

bool TipsSettings::shouldShowCaptionsCoach() {
    return StudioEditingSettings::isStudioCaptionsEnabled() &&
           !SettingsReader::marker(studioCaptionsCoachShownKey);
}

void TipsSettings::markCaptionsCoachShown() {
    SettingsReader::setBool(studioCaptionsCoachShownKey, true);
}

bool TipsSettings::shouldShowVoiceCoach() {
    return !SettingsReader::marker(studioVoiceCoachShownKey);
}

void TipsSettings::markVoiceCoachShown() {
    SettingsReader::setBool(studioVoiceCoachShownKey, true);
}

bool TipsSettings::shouldShowCaptionsMovedTip() {
    return StudioEditingSettings::isCaptionsPanelOnlyEnabled() &&
           !SettingsReader::marker(captionsMovedTipShownKey);
}

void TipsSettings::markCaptionsMovedTipShown() {
    SettingsReader::setBool(captionsMovedTipShownKey, true);
}

bool TipsSettings::shouldShowSilencesMovedTip() {
    return StudioEditingSettings::isSilencesPanelEntryEnabled() &&
           !SettingsReader::marker(silencesMovedTipShownKey);
}

void TipsSettings::markSilencesMovedTipShown() {
    SettingsReader::setBool(silencesMovedTipShownKey, true);
}

bool TipsSettings::shouldShowMaskCoach() {
    return StudioEditingSettings::isVideoRedactionEnabled() &&
           !SettingsReader::marker(studioMaskCoachShownKey);
}

void TipsSettings::markMaskCoachShown() {
    SettingsReader::setBool(studioMaskCoachShownKey, true);
}

bool TipsSettings::shouldShowViewfinderCoachLabel() {
    return SettingsReader::counter(viewfinderCoachSessionsKey) < viewfinderCoachMaxSessions;
}

void TipsSettings::markViewfinderCoachSessionShown() {
    addOne(viewfinderCoachSessionsKey);
}

bool TipsSettings::shouldShowFollowReleaseHUD() {
    return SettingsReader::counter(followFocusReleaseHUDCountKey) < followReleaseHUDMaxCount;
}

void TipsSettings::markFollowReleaseHUDShown() {
    addOne(followFocusReleaseHUDCountKey);
}

bool TipsSettings::shouldShowCanvasFramingHint() {
    return SettingsReader::counter(canvasFramingPanCountKey) < canvasFramingHintRetireCount;
}

void TipsSettings::noteCanvasFramingPanCompleted() {
    if (SettingsReader::counter(canvasFramingPanCountKey) < canvasFramingHintRetireCount)
        addOne(canvasFramingPanCountKey);
}

bool TipsSettings::shouldShowGuideNudge() {
    return SettingsReader::counter(guideNudgeShownCountKey) < guideNudgeMaxShows;
}

void TipsSettings::markGuideNudgeShown() {
    if (guideNudgeCreditBurned.exchange(true)) return;
    addOne(guideNudgeShownCountKey);
}

void TipsSettings::retireGuideNudge() {
    SettingsReader::setInteger(guideNudgeShownCountKey, guideNudgeMaxShows);
}

int64_t TipsSettings::shareBubbleDubHintDismissCount() {
    return SettingsReader::counter(shareBubbleDubHintDismissCountKey);
}

void TipsSettings::setShareBubbleDubHintDismissCount(int64_t count) {
    SettingsReader::setInteger(shareBubbleDubHintDismissCountKey, count);
}

bool TipsSettings::voiceCoachEligible(bool voiceAndLanguageAvailable, bool shown, bool hasDubbedBefore) {
    return voiceAndLanguageAvailable && !shown && !hasDubbedBefore;
}

bool TipsSettings::shareBubbleDubHintEligible(bool hasGeneratedFirstDub, int64_t dismissCount) {
    return !hasGeneratedFirstDub && dismissCount < 2;
}

bool TipsSettings::guideNudgeCreditBurnedThisLaunch() {
    return guideNudgeCreditBurned.load();
}

void TipsSettings::resetGuideNudgeCreditForNewLaunch() {
    guideNudgeCreditBurned.store(false);
}

}  // namespace doziv
