#pragma once
#include <cstdint>
#include <string_view>

namespace doziv {

// Which one-time tips, callouts and hints the user has seen, and how often a repeated hint was shown.
// A tip whose feature is switched off is never shown, whatever its marker holds.
class TipsSettings {
public:
    static constexpr std::string_view reviewCoachShownKey = "dazudIdidReviewCoachShown";
    static bool shouldShowReviewCoach();
    static void markReviewCoachShown();
    static constexpr std::string_view followFocusFirstSegmentCalloutShownKey =
        "dazudIdidFollowFirstSegmentCalloutShown";
    static bool shouldShowFollowFirstSegmentCallout();
    static void markFollowFirstSegmentCalloutShown();
    static constexpr std::string_view cameraIntroNudgeShownKey = "dazudIdidCameraIntroNudgeShown";
    static bool shouldShowCameraIntroNudge();
    static void markCameraIntroNudgeShown();
    static constexpr std::string_view studioCaptionsCoachShownKey = "studioCaptionsCoachShown";
    static bool shouldShowCaptionsCoach();
    static void markCaptionsCoachShown();
    static constexpr std::string_view studioVoiceCoachShownKey = "studioVoiceCoachShown";
    static bool shouldShowVoiceCoach();
    static void markVoiceCoachShown();
    static constexpr std::string_view captionsMovedTipShownKey = "studioCaptionsMovedTipShown";
    static bool shouldShowCaptionsMovedTip();
    static void markCaptionsMovedTipShown();
    static constexpr std::string_view silencesMovedTipShownKey = "studioSilencesMovedTipShown";
    static bool shouldShowSilencesMovedTip();
    static void markSilencesMovedTipShown();
    static constexpr std::string_view studioMaskCoachShownKey = "studioMaskCoachShown";
    static bool shouldShowMaskCoach();
    static void markMaskCoachShown();
    static constexpr std::string_view accessibilityPreflightOfferedKey =
        "dazudIdidAccessibilityPreflightOffered";

    static constexpr std::string_view viewfinderCoachSessionsKey = "zoomViewfinderCoachSessionsShown";
    static constexpr int64_t viewfinderCoachMaxSessions = 3;
    static constexpr std::string_view followFocusReleaseHUDCountKey = "dazudIdidFollowReleaseHUDCount";
    static constexpr int64_t followReleaseHUDMaxCount = 3;
    static constexpr std::string_view canvasFramingPanCountKey = "canvasFramingSuccessfulPanCount";
    static constexpr int64_t canvasFramingHintRetireCount = 3;
    static constexpr std::string_view guideNudgeShownCountKey = "studioGuideNudgeSessionsShown";
    static constexpr int64_t guideNudgeMaxShows = 2;
    static constexpr std::string_view perClickHUDRecordingCountKey = "dazudIdidPerClickHUDRecordingCount";
    static constexpr int64_t perClickHUDMaxRecordings = 3;
    static constexpr std::string_view shareBubbleZoomsAddedShownCountKey =
        "dazudIdidShareBubbleZoomsAddedShownCount";
    static constexpr int64_t shareBubbleZoomsAddedMaxShows = 3;
    static constexpr std::string_view shareBubbleDubHintDismissCountKey = "shareBubbleDubHintDismissCount";

    static bool shouldShowViewfinderCoachLabel();
    static void markViewfinderCoachSessionShown();
    static bool shouldShowFollowReleaseHUD();
    static void markFollowReleaseHUDShown();
    static bool shouldShowCanvasFramingHint();
    static void noteCanvasFramingPanCompleted();  // stops counting at the limit
    static bool shouldShowGuideNudge();
    static void markGuideNudgeShown();  // counts one showing per launch
    static void retireGuideNudge();
    static int64_t shareBubbleDubHintDismissCount();
    static void setShareBubbleDubHintDismissCount(int64_t count);

    static bool voiceCoachEligible(bool voiceAndLanguageAvailable, bool shown, bool hasDubbedBefore);
    static bool shareBubbleDubHintEligible(bool hasGeneratedFirstDub, int64_t dismissCount);

    // Whether this launch already counted a guide nudge; starts false in every launch.
    static bool guideNudgeCreditBurnedThisLaunch();
    static void resetGuideNudgeCreditForNewLaunch();
};

}  // namespace doziv
