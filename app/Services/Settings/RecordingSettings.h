#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace doziv {

// Switches around a recording outside the studio: live aids, what follows a stop, the parked
// review slot, the library, sign-in prompts and guides.
// A switch reads a stored Boolean, anything else as its default.
class RecordingSettings {
public:
    static constexpr std::string_view liveRewindEnabledKey = "enableLiveRewind";
    static bool isLiveRewindEnabled();
    static constexpr std::string_view retakeMarksEnabledKey = "enableRetakeMarks";
    static bool isRetakeMarksEnabled();
    static constexpr std::string_view stepMarkersEnabledKey = "enableStepMarkers";
    static bool isStepMarkersEnabled();
    static constexpr std::string_view stepMarkerAppContextKey = "stepMarkerCaptureAppContext";
    static bool isStepMarkerAppContextCaptureEnabled();
    static constexpr std::string_view clickAXContextCaptureKey = "enableClickAXContextCapture";
    static bool isClickAXContextCaptureEnabled();
    static constexpr std::string_view electronAXActivationKey = "enableElectronAXActivation";
    static bool isElectronAXActivationEnabled();
    static constexpr std::string_view draftWorkflowEnabledKey = "dazudIdidDraftWorkflowEnabled";
    static bool isDraftWorkflowEnabled();
    static constexpr std::string_view draftInboxEnabledKey = "dazudIdidDraftInboxEnabled";
    static bool isDraftInboxEnabled();
    static constexpr std::string_view retireLegacyProcessingKey = "retireLegacyProcessingWindow";
    static bool isLegacyProcessingRetired();
    static constexpr std::string_view studioSharePolishedBeatEnabledKey = "enableStudioSharePolishedBeat";
    static bool isStudioSharePolishedBeatEnabled();
    static constexpr std::string_view simpleShareFlatFirstEnabledKey = "dazudIdidSimpleShareFlatFirst";
    static bool isSimpleShareFlatFirstEnabled();
    static constexpr std::string_view publishKitEnabledKey = "enablePublishKit";
    static bool isPublishKitEnabled();
    static constexpr std::string_view libraryEditEnabledKey = "recordingLibraryEditEnabled";
    static bool isLibraryEditEnabled();
    static constexpr std::string_view libraryPromotionEnabledKey = "recordingLibraryPromotionEnabled";
    static bool isLibraryPromotionEnabled();
    static constexpr std::string_view librarySignInBannerKey = "librarySignInBannerEnabled";
    static bool isLibrarySignInBannerEnabled();
    static constexpr std::string_view signOutLandsOnQuickRecordKey = "signOutLandsOnQuickRecord";
    static bool isSignOutLandingOnQuickRecord();
    static constexpr std::string_view deferCameraBubbleOnAutoLandingKey = "deferCameraBubbleOnAutoLanding";
    static bool isCameraBubbleDeferredOnAutoLanding();
    static constexpr std::string_view guideBuilderEnabledKey = "enableGuideBuilder";
    static bool isGuideBuilderEnabled();
    static constexpr std::string_view guideValueFirstLocalRunKey = "guideValueFirstLocalRunEnabled";
    static bool isGuideValueFirstLocalRunEnabled();
    static constexpr std::string_view guideExportWatermarkKey = "guideExportWatermarkEnabled";
    static bool isGuideExportWatermarkEnabled();
    static constexpr std::string_view guideShareSignInOfferKey = "guideShareSignInOfferEnabled";
    static bool isGuideShareSignInOfferEnabled();
    static constexpr std::string_view guideAIUpsellKey = "guideAIUpsellEnabled";
    static bool isGuideAIUpsellEnabled();

    static constexpr std::string_view pendingReviewMasterURLKey = "dazudIdidPendingReviewMasterURL";
    static constexpr std::string_view pendingReviewSidecarURLKey = "dazudIdidPendingReviewSidecarURL";
    static constexpr std::string_view pendingReviewAutoApplyKey = "dazudIdidPendingReviewAutoApply";
    static constexpr std::string_view pendingReviewPlainStyleKey = "dazudIdidPendingReviewPlainStyle";
    static constexpr std::string_view draftExplicitKey = "dazudIdidDraftExplicit";
    static constexpr std::string_view draftSavedAtKey = "dazudIdidDraftSavedAt";

    // The parked review's files, when the slot names them and they still exist.
    static std::optional<std::filesystem::path> pendingDraftMasterURL();
    static std::optional<std::filesystem::path> pendingDraftSidecarURL();
    static bool isDraftExplicit();
    static bool shouldShowDraftInbox();
    static bool usesShareBubblePostStop(bool bubbleEnabled, bool isAuthenticated);
};

}  // namespace doziv
