#include "Services/Settings/DazudIdidSettings.h"
#include "Services/Settings/SettingsReader.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace doziv {
namespace {

// Every test starts from an empty defaults store and a release build.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        UserDefaults::overrideStandard(store_);
        SettingsReader::setBundleIdentifier("com.doziv.ruvozodu");
        TipsSettings::resetGuideNudgeCreditForNewLaunch();
    }
    ~SettingsTest() override {
        UserDefaults::overrideStandard(nullptr);
        SettingsReader::setBundleIdentifier(std::nullopt);
    }
    void set(const std::string& key, const nlohmann::json& value) { store_->set(key, value); }

    std::shared_ptr<UserDefaults> store_ = UserDefaults::inMemory();
};

struct Switch {
    const char* key;
    bool (*read)();
    bool defaultValue;
    bool forcedOnInDevelopment;
};

const std::vector<Switch> switches = {
    {"dazudIdidEnabled", &DazudIdidSettings::isDazudIdidEnabled, true, false},
    {"dazudIdidUnifiedPipelineEnabled", &DazudIdidSettings::isUnifiedZoomPipelineEnabled, true, false},
    {"dazudIdidFollowPathCaptureEnabled", &DazudIdidSettings::isFollowPathCaptureEnabled, true, false},
    {"dazudIdidFollowMotionRefinementEnabled", &DazudIdidSettings::isFollowMotionRefinementEnabled, true,
     false},
    {"dazudIdidFollowLeadCompensationEnabled", &DazudIdidSettings::isFollowLeadCompensationEnabled, true,
     false},
    {"dazudIdidFramingAutoSteady", &DazudIdidSettings::isFramingAutoSteadyEnabled, true, false},
    {"dazudIdidCursorTraceEnabled", &DazudIdidSettings::isCursorTraceEnabled, true, true},
    {"dazudIdidCursorShapesEnabled", &DazudIdidSettings::isCursorShapesEnabled, true, true},
    {"dazudIdidCursorRerenderEnabled", &DazudIdidSettings::isCursorRerenderEnabled, true, true},
    {"presentationRenderOverlaysEnabled", &DazudIdidSettings::isPresentationRenderOverlaysEnabled, true,
     true},
    {"dazudIdidOverlaysWithDesignEnabled", &DazudIdidSettings::isOverlaysWithDesignEnabled, true, true},
    {"zoomViewfinderSpotlightEnabled", &DazudIdidSettings::isViewfinderSpotlightEnabled, false, false},
    {"enableCameraScenes", &DazudIdidSettings::isCameraScenesEnabled, true, false},
    {"enableCameraSceneLayouts", &DazudIdidSettings::isCameraSceneLayoutsEnabled, true, false},
    {"enableCameraLayoutPresets", &DazudIdidSettings::isCameraLayoutPresetsEnabled, true, false},
    {"enableCameraLayoutsV2", &DazudIdidSettings::isCameraLayoutsV2Enabled, true, false},
    {"enableUnifiedLayoutScenes", &DazudIdidSettings::isUnifiedLayoutScenesEnabled, true, false},
    {"enableStudioSimpleScenes", &DazudIdidSettings::isStudioSimpleScenesEnabled, true, false},
    {"enableCameraGoalFirstFlow", &DazudIdidSettings::isCameraGoalFirstFlowEnabled, true, false},
    {"enableCameraBubbleQuickControls", &DazudIdidSettings::isCameraBubbleQuickControlsEnabled, true, false},
    {"enableCameraPositionGrid", &DazudIdidSettings::isPositionGridEnabled, true, false},
    {"enableSplitV2", &DazudIdidSettings::isSplitV2Enabled, true, false},
    {"enableStageV2", &DazudIdidSettings::isStageV2Enabled, true, false},
    {"enableSplitRatioSlider", &DazudIdidSettings::isSplitRatioSliderEnabled, true, false},
    {"enableLayoutFavorites", &DazudIdidSettings::isLayoutFavoritesEnabled, true, false},
    {"enableCinematicSceneTransitions", &DazudIdidSettings::isCinematicSceneTransitionsEnabled, true, false},
    {"enableCameraReframe", &DazudIdidSettings::isCameraReframeEnabled, true, true},
    {"enableDirectionSuggestions", &DazudIdidSettings::isDirectionSuggestionsEnabled, true, true},
    {"enableExportCanvas", &DazudIdidSettings::isExportCanvasEnabled, true, false},
    {"enablePlatformNativeCanvas", &DazudIdidSettings::isPlatformNativeCanvasEnabled, true, false},
    {"enableCanvasFormatPromotion", &DazudIdidSettings::isCanvasFormatPromotionEnabled, true, false},
    {"enableCanvasStackLayouts", &DazudIdidSettings::isCanvasStackLayoutsEnabled, true, false},
    {"enableCanvasScreenFill", &DazudIdidSettings::isCanvasScreenFillEnabled, true, false},
    {"enableCanvasFraming", &DazudIdidSettings::isCanvasFramingEnabled, true, false},
    {"enableCanvasAutoFollow", &DazudIdidSettings::isCanvasAutoFollowEnabled, true, false},
    {"enableOriginalCanvasCrop", &DazudIdidSettings::isOriginalCanvasCropEnabled, true, false},
    {"enableSourceCropHeaderPromotion", &DazudIdidSettings::isSourceCropHeaderPromotionEnabled, true, false},
    {"enableCanvasSceneCompilation", &DazudIdidSettings::isCanvasSceneCompilationEnabled, true, false},
    {"enableStudioCanvasGeometryHotSwap", &DazudIdidSettings::isStudioCanvasGeometryHotSwapEnabled, true,
     false},
    {"enablePreviewHotSwap", &DazudIdidSettings::isPreviewHotSwapEnabled, true, false},
    {"enableUnifiedDesignPanel", &DazudIdidSettings::isUnifiedDesignPanelEnabled, true, false},
    {"enableUnifiedPadding", &DazudIdidSettings::isUnifiedPaddingEnabled, true, false},
    {"enableStudioShellV2", &DazudIdidSettings::isStudioShellV2Enabled, true, false},
    {"enableStudioTransportBar", &DazudIdidSettings::isStudioTransportBarEnabled, true, false},
    {"enableStudioInspectorCollapse", &DazudIdidSettings::isStudioInspectorCollapseEnabled, true, false},
    {"enableStudioTimelineResize", &DazudIdidSettings::isStudioTimelineResizeEnabled, true, false},
    {"enableTimelineLaneGrammar", &DazudIdidSettings::isTimelineLaneGrammarEnabled, true, false},
    {"enableTimelineLaneOrder", &DazudIdidSettings::isTimelineLaneOrderEnabled, true, false},
    {"enableStudioEmptyLaneCollapse", &DazudIdidSettings::isStudioEmptyLaneCollapseEnabled, true, false},
    {"enableStudioLaneDirectManipulation", &DazudIdidSettings::isStudioLaneDirectManipulationEnabled, true,
     false},
    {"enableStudioPlayheadGrab", &DazudIdidSettings::isStudioPlayheadGrabEnabled, true, false},
    {"enableStudioWheelZoom", &DazudIdidSettings::isStudioWheelZoomEnabled, true, false},
    {"enableZoomSelectionBar", &DazudIdidSettings::isZoomSelectionBarEnabled, true, false},
    {"enableUnifiedTrimTool", &DazudIdidSettings::isUnifiedTrimToolEnabled, true, false},
    {"enableTimelineVideoTrim", &DazudIdidSettings::isTimelineVideoTrimEnabled, true, false},
    {"enableTimelineSectionCut", &DazudIdidSettings::isTimelineSectionCutEnabled, true, false},
    {"enableTimelineSpeedRegions", &DazudIdidSettings::isTimelineSpeedRegionsEnabled, true, false},
    {"dazudIdidTypingSpeedupProposalsEnabled", &DazudIdidSettings::isTypingSpeedupProposalsEnabled, true,
     false},
    {"dazudIdidRemoveSilencesEnabled", &DazudIdidSettings::isRemoveSilencesEnabled, true, false},
    {"dazudIdidRemoveSilencesWYSIWYG", &DazudIdidSettings::isRemoveSilencesWYSIWYGEnabled, true, false},
    {"enableFillerWordRemoval", &DazudIdidSettings::isFillerWordRemovalEnabled, true, false},
    {"enableFlaggedTab", &DazudIdidSettings::isFlaggedTabEnabled, true, false},
    {"enableSilencesPanelEntry", &DazudIdidSettings::isSilencesPanelEntryEnabled, true, false},
    {"enableAudioLaneEditing", &DazudIdidSettings::isAudioLaneEditingEnabled, true, false},
    {"enableStudioCaptions", &DazudIdidSettings::isStudioCaptionsEnabled, true, false},
    {"enableCaptionsPanelOnly", &DazudIdidSettings::isCaptionsPanelOnlyEnabled, true, false},
    {"enableStudioCaptionDrag", &DazudIdidSettings::isStudioCaptionDragEnabled, true, false},
    {"enableVideoRedaction", &DazudIdidSettings::isVideoRedactionEnabled, true, false},
    {"enableRedactionEditingV2", &DazudIdidSettings::isRedactionEditingV2Enabled, true, false},
    {"enableRedactionLiveDragPreview", &DazudIdidSettings::isRedactionLiveDragPreviewEnabled, true, false},
    {"enableMaskPanelOnly", &DazudIdidSettings::isMaskPanelOnlyEnabled, true, false},
    {"enableMaskHighlights", &DazudIdidSettings::isMaskHighlightsEnabled, true, false},
    {"enableMaskOverlayCompose", &DazudIdidSettings::isMaskOverlayComposeEnabled, true, true},
    {"enableStepMarkerLiveDragPreview", &DazudIdidSettings::isStepMarkerLiveDragPreviewEnabled, true, false},
    {"enableSocialBadges", &DazudIdidSettings::isSocialBadgesEnabled, true, false},
    {"enableCreatorBadges", &DazudIdidSettings::isCreatorBadgesEnabled, true, false},
    {"enableStudioOverlayPreview", &DazudIdidSettings::isStudioOverlayPreviewEnabled, true, false},
    {"enableStudioMultiLanguageShareSheet", &DazudIdidSettings::isStudioMultiLanguageShareSheetEnabled, true,
     false},
    {"dazudIdidAutoTitleEnabled", &DazudIdidSettings::isAutoTitleEnabled, true, false},
    {"studioRevealGateEnabled", &DazudIdidSettings::isStudioRevealGateEnabled, true, false},
    {"studioAutomaticallyFollowPlayback", &DazudIdidSettings::automaticallyFollowsTimelinePlayback, true,
     false},
    {"studioPreviewMuted", &DazudIdidSettings::isPreviewMuted, false, false},
    {"enableStudioVoiceAndLanguage", &DazudIdidSettings::isStudioVoiceAndLanguageEnabled, true, false},
    {"enableMyVoiceCloning", &DazudIdidSettings::isMyVoiceCloningEnabled, true, false},
    {"enableTTSTonePresets", &DazudIdidSettings::isTTSTonePresetsEnabled, true, false},
    {"enableTTSReduceSilence", &DazudIdidSettings::isTTSReduceSilenceEnabled, true, false},
    {"enableTTSWebSocketTimestamps", &DazudIdidSettings::isTTSWebSocketTimestampsEnabled, true, false},
    {"enableDubSpeedFit", &DazudIdidSettings::isDubSpeedFitEnabled, true, false},
    {"enableDubGapBorrowing", &DazudIdidSettings::isDubGapBorrowingEnabled, true, false},
    {"enableDubCueNormalization", &DazudIdidSettings::isDubCueNormalizationEnabled, true, false},
    {"enableVoiceTempKeyTransport", &DazudIdidSettings::isVoiceTempKeyTransportEnabled, true, false},
    {"enableCaptionsSoftOffer", &DazudIdidSettings::isCaptionsSoftOfferEnabled, true, false},
    {"enableLayoutFollowsZoom", &DazudIdidSettings::isLayoutFollowsZoomEnabled, true, true},
    {"enableLiveRewind", &DazudIdidSettings::isLiveRewindEnabled, true, false},
    {"enableRetakeMarks", &DazudIdidSettings::isRetakeMarksEnabled, true, false},
    {"enableStepMarkers", &DazudIdidSettings::isStepMarkersEnabled, true, false},
    {"stepMarkerCaptureAppContext", &DazudIdidSettings::isStepMarkerAppContextCaptureEnabled, true, false},
    {"enableClickAXContextCapture", &DazudIdidSettings::isClickAXContextCaptureEnabled, true, false},
    {"enableElectronAXActivation", &DazudIdidSettings::isElectronAXActivationEnabled, true, false},
    {"dazudIdidDraftWorkflowEnabled", &DazudIdidSettings::isDraftWorkflowEnabled, true, false},
    {"dazudIdidDraftInboxEnabled", &DazudIdidSettings::isDraftInboxEnabled, true, false},
    {"retireLegacyProcessingWindow", &DazudIdidSettings::isLegacyProcessingRetired, true, false},
    {"enableStudioSharePolishedBeat", &DazudIdidSettings::isStudioSharePolishedBeatEnabled, true, false},
    {"dazudIdidSimpleShareFlatFirst", &DazudIdidSettings::isSimpleShareFlatFirstEnabled, false, false},
    {"enablePublishKit", &DazudIdidSettings::isPublishKitEnabled, true, false},
    {"recordingLibraryEditEnabled", &DazudIdidSettings::isLibraryEditEnabled, true, false},
    {"recordingLibraryPromotionEnabled", &DazudIdidSettings::isLibraryPromotionEnabled, true, false},
    {"librarySignInBannerEnabled", &DazudIdidSettings::isLibrarySignInBannerEnabled, true, false},
    {"signOutLandsOnQuickRecord", &DazudIdidSettings::isSignOutLandingOnQuickRecord, true, false},
    {"deferCameraBubbleOnAutoLanding", &DazudIdidSettings::isCameraBubbleDeferredOnAutoLanding, false, false},
    {"enableGuideBuilder", &DazudIdidSettings::isGuideBuilderEnabled, true, false},
    {"guideValueFirstLocalRunEnabled", &DazudIdidSettings::isGuideValueFirstLocalRunEnabled, true, false},
    {"guideExportWatermarkEnabled", &DazudIdidSettings::isGuideExportWatermarkEnabled, true, false},
    {"guideShareSignInOfferEnabled", &DazudIdidSettings::isGuideShareSignInOfferEnabled, true, false},
    {"guideAIUpsellEnabled", &DazudIdidSettings::isGuideAIUpsellEnabled, true, false},
};

TEST_F(SettingsTest, EverySwitchReadsItsDefaultAStoredBooleanAndNothingElse) {
    for (const auto& s : switches) {
        SCOPED_TRACE(s.key);
        store_->remove(s.key);
        EXPECT_EQ(s.read(), s.defaultValue);
        set(s.key, "NO");  // a text is not a Boolean: the default holds
        EXPECT_EQ(s.read(), s.defaultValue);
        set(s.key, 0);
        EXPECT_EQ(s.read(), s.defaultValue);
        set(s.key, !s.defaultValue);
        EXPECT_EQ(s.read(), !s.defaultValue);
        set(s.key, s.defaultValue);
        EXPECT_EQ(s.read(), s.defaultValue);
    }
}

TEST_F(SettingsTest, TheDevelopmentBuildForcesItsSwitchesOn) {
    for (const auto& s : switches) set(s.key, false);
    SettingsReader::setBundleIdentifier("com.doziv.ruvozodu.dev");
    EXPECT_TRUE(DazudIdidSettings::isDevBundle());
    for (const auto& s : switches) {
        // Dependent switches still need what they depend on, which is stored false here.
        if (std::string(s.key) == "enableDirectionSuggestions") continue;
        EXPECT_EQ(s.read(), s.forcedOnInDevelopment) << s.key;
    }
    set("enableCameraScenes", true);
    EXPECT_TRUE(DazudIdidSettings::isDirectionSuggestionsEnabled());
    SettingsReader::setBundleIdentifier(std::nullopt);
    EXPECT_FALSE(DazudIdidSettings::isDevBundle());
    EXPECT_FALSE(DazudIdidSettings::isCursorTraceEnabled());
}

TEST_F(SettingsTest, DependentSwitchesNeedTheirFeature) {
    set("enableTimelineSpeedRegions", false);
    set("dazudIdidTypingSpeedupProposalsEnabled", true);
    EXPECT_FALSE(DazudIdidSettings::isTypingSpeedupProposalsEnabled());
    set("enableCameraScenes", false);
    set("enableDirectionSuggestions", true);
    EXPECT_FALSE(DazudIdidSettings::isDirectionSuggestionsEnabled());
    set("enableCameraScenes", true);
    EXPECT_TRUE(DazudIdidSettings::isDirectionSuggestionsEnabled());
}

TEST_F(SettingsTest, LaunchDefaultsAndTheFirstDubMigration) {
    EXPECT_EQ(store_->string("dazudIdidRenderQuality"), std::nullopt);
    EXPECT_TRUE(DazudIdidSettings::isDazudIdidEnabled());
    DazudIdidSettings::registerDefaults();
    EXPECT_EQ(store_->string("dazudIdidRenderQuality"), "auto");
    EXPECT_TRUE(DazudIdidSettings::isDazudIdidEnabled());
    EXPECT_EQ(store_->boolean("dazudIdidIntentAwareEnabled", true), false);
    EXPECT_FALSE(DazudIdidSettings::isViewfinderSpotlightEnabled());

    struct Case {
        std::optional<bool> marker;
        std::optional<std::string> narrator;
        std::optional<bool> after;
    };
    for (const auto& c : std::vector<Case>{{std::nullopt, "Ava", true},
                                           {false, "Ava", false},
                                           {std::nullopt, std::nullopt, false},
                                           {std::nullopt, "", false}}) {
        auto fresh = UserDefaults::inMemory();
        UserDefaults::overrideStandard(fresh);
        if (c.marker) fresh->set("studioHasGeneratedFirstDub", *c.marker);
        if (c.narrator) fresh->set("studioLastUsedVoiceNarrator", *c.narrator);
        DazudIdidSettings::migrateFirstDubSignalIfNeeded();
        EXPECT_EQ(fresh->object("studioHasGeneratedFirstDub"), nlohmann::json(*c.after));
    }
}

TEST_F(SettingsTest, ReadingRulesOfMarkersCountersAndNumbers) {
    const std::vector<std::pair<nlohmann::json, bool>> markers = {
        {true, true}, {false, false}, {"YES", true}, {"NO", false}, {"true", true},  {"1", true},
        {"0", false}, {1, true},      {0, false},    {2.5, true},   {"maybe", false}};
    for (const auto& [value, expected] : markers) {
        set("settingsShowHiddenSections", value);
        EXPECT_EQ(DazudIdidSettings::showHiddenSettingsSections(), expected) << value.dump();
    }
    store_->remove("settingsShowHiddenSections");
    EXPECT_FALSE(DazudIdidSettings::showHiddenSettingsSections());

    const std::vector<std::pair<nlohmann::json, int64_t>> counters = {
        {3, 3}, {2.9, 2}, {"4", 4}, {true, 1}, {"x", 0}};
    for (const auto& [value, expected] : counters) {
        set("studioGuideNudgeSessionsShown", value);
        EXPECT_EQ(SettingsReader::counter("studioGuideNudgeSessionsShown"), expected) << value.dump();
    }
}

TEST_F(SettingsTest, SmartZoomNumbersAndChoices) {
    EXPECT_DOUBLE_EQ(DazudIdidSettings::followLeadFactor(), 1.0);
    const std::vector<std::pair<nlohmann::json, double>> factors = {
        {2.5, 1.0}, {-3, 0.0}, {0.35, 0.35}, {"0.5", 1.0}, {true, 1.0}};
    for (const auto& [value, expected] : factors) {
        set("dazudIdidFollowLeadFactor", value);
        EXPECT_DOUBLE_EQ(DazudIdidSettings::followLeadFactor(), expected) << value.dump();
    }
    set("dazudIdidFollowLeadFactor", 0.5);
    set("dazudIdidFollowLeadCompensationEnabled", false);
    EXPECT_DOUBLE_EQ(DazudIdidSettings::followLeadFactor(), 0.0);

    set("dazudIdidViewfinderStudioEnabled", true);
    EXPECT_FALSE(DazudIdidSettings::isViewfinderEnabled(true));
    set("settingsShowHiddenSections", true);
    EXPECT_TRUE(DazudIdidSettings::isViewfinderEnabled(true));
    EXPECT_FALSE(DazudIdidSettings::isViewfinderEnabled(false));

    EXPECT_EQ(DazudIdidSettings::exportCodec(), "h264");
    set("dazudIdidExportCodec", "HEVC");
    EXPECT_EQ(DazudIdidSettings::exportCodec(), "h264");
    set("dazudIdidExportCodec", "hevc");
    EXPECT_EQ(DazudIdidSettings::exportCodec(), "hevc");

    DazudIdidSettings::setZoomStrength("strong");
    EXPECT_EQ(store_->string("dazudIdidStrength"), "strong");
    DazudIdidSettings::setZoomStrength("balanced");
    EXPECT_EQ(store_->object("dazudIdidStrength"), std::nullopt);
}

TEST_F(SettingsTest, PreviewAndCameraZoomValuesAreClampedOrRefused) {
    EXPECT_FLOAT_EQ(DazudIdidSettings::previewVolume(), 1.0f);
    EXPECT_FALSE(DazudIdidSettings::isPreviewMuted());
    EXPECT_TRUE(DazudIdidSettings::automaticallyFollowsTimelinePlayback());
    DazudIdidSettings::setPreviewVolume(1.7f);
    EXPECT_EQ(store_->number("studioPreviewVolume"), 1.0);
    DazudIdidSettings::setPreviewVolume(-0.2f);
    EXPECT_EQ(store_->number("studioPreviewVolume"), 0.0);
    set("studioPreviewVolume", 0.35);
    EXPECT_FLOAT_EQ(DazudIdidSettings::previewVolume(), 0.35f);

    const std::vector<std::pair<nlohmann::json, double>> factors = {
        {true, 0.6}, {0.3, 0.6}, {0.75, 0.75}, {"0.8", 0.6}};
    for (const auto& [value, expected] : factors) {
        set("cameraZoomSizeFactor", value);
        EXPECT_DOUBLE_EQ(DazudIdidSettings::cameraZoomSizeFactor(), expected) << value.dump();
    }
    set("cameraZoomSizeFactor", 0.75);
    DazudIdidSettings::setCameraZoomSizeFactor(1.2);
    EXPECT_EQ(store_->number("cameraZoomSizeFactor"), 0.75);

    using Choice = CameraZoomSettings::CameraZoomOcclusionDefault;
    const std::vector<std::pair<std::optional<std::string>, Choice>> choices = {
        {std::nullopt, Choice::moveAway},
        {"Dodge", Choice::moveAway},
        {"none", Choice::keepInPlace},
        {"shrink", Choice::shrink}};
    for (const auto& [raw, expected] : choices) {
        if (raw) {
            set("cameraZoomOcclusionDefault", *raw);
        } else {
            store_->remove("cameraZoomOcclusionDefault");
        }
        EXPECT_EQ(DazudIdidSettings::cameraZoomOcclusionDefault(), expected);
    }
    EXPECT_EQ(CameraZoomSettings::availableChoices(false, std::nullopt),
              (std::vector{Choice::shrink, Choice::keepInPlace}));
    EXPECT_EQ(CameraZoomSettings::availableChoices(false, Choice::moveAway),
              (std::vector{Choice::moveAway, Choice::shrink, Choice::keepInPlace}));
    EXPECT_EQ(CameraZoomSettings::effective(Choice::moveAway, false), Choice::shrink);
    EXPECT_EQ(CameraZoomSettings::effective(Choice::moveAway, true), Choice::moveAway);
}

TEST_F(SettingsTest, VoiceAndCaptionsValues) {
    set("enableSonioxUsageReport", false);
    EXPECT_TRUE(DazudIdidSettings::isSonioxUsageReportEnabled());  // customer builds always report
    SettingsReader::setBundleIdentifier("com.doziv.ruvozodu.dev");
    EXPECT_FALSE(DazudIdidSettings::isSonioxUsageReportEnabled());
    EXPECT_TRUE(VoiceCaptionsSettings::resolvedSonioxUsageReportEnabled(*UserDefaults::inMemory(), true));

    EXPECT_EQ(DazudIdidSettings::studioCaptionsLanguageHint(), "");
    DazudIdidSettings::setStudioLastUsedVoiceNarrator("");
    EXPECT_EQ(store_->string("studioLastUsedVoiceNarrator"), "");  // stored, not removed
    EXPECT_DOUBLE_EQ(DazudIdidSettings::voiceObservedUploadBytesPerSecond(), 0);
    set("enableLocalWhisperCaptions", "no");
    EXPECT_TRUE(DazudIdidSettings::isLocalWhisperCaptionsEnabled());
    set("enableLocalWhisperCaptions", false);
    EXPECT_FALSE(DazudIdidSettings::isLocalWhisperCaptionsEnabled());
}

TEST_F(SettingsTest, TheParkedReviewAndTheDraftInbox) {
    test::TemporaryFolder folder(std::filesystem::temp_directory_path(), "settings-");
    const auto master = folder.path() / "master.mp4";
    const auto sidecar = folder.path() / "zooms.json";
    std::ofstream(master) << "m";
    std::ofstream(sidecar) << "s";
    set("dazudIdidPendingReviewMasterURL", master.string());
    set("dazudIdidPendingReviewSidecarURL", sidecar.string());
    EXPECT_EQ(DazudIdidSettings::pendingDraftMasterURL(), master);
    EXPECT_TRUE(DazudIdidSettings::shouldShowDraftInbox());

    set("dazudIdidDraftInboxEnabled", false);
    EXPECT_FALSE(DazudIdidSettings::shouldShowDraftInbox());
    set("dazudIdidDraftExplicit", true);
    EXPECT_TRUE(DazudIdidSettings::shouldShowDraftInbox());

    std::filesystem::remove(master);
    EXPECT_EQ(DazudIdidSettings::pendingDraftMasterURL(), std::nullopt);
    EXPECT_FALSE(DazudIdidSettings::shouldShowDraftInbox());
    EXPECT_TRUE(store_->string("dazudIdidPendingReviewMasterURL").has_value());  // the slot is left alone

    EXPECT_FALSE(DazudIdidSettings::usesShareBubblePostStop(false, true));
    set("retireLegacyProcessingWindow", false);
    EXPECT_FALSE(DazudIdidSettings::usesShareBubblePostStop(true, false));
    EXPECT_TRUE(DazudIdidSettings::usesShareBubblePostStop(true, true));
}

TEST_F(SettingsTest, TipsAreShownAsOftenAsTheirMarkersAndCountersAllow) {
    set("enableStudioCaptions", false);
    EXPECT_FALSE(DazudIdidSettings::shouldShowCaptionsCoach());
    EXPECT_TRUE(DazudIdidSettings::shouldShowReviewCoach());
    DazudIdidSettings::markReviewCoachShown();
    EXPECT_FALSE(DazudIdidSettings::shouldShowReviewCoach());

    DazudIdidSettings::markGuideNudgeShown();
    DazudIdidSettings::markGuideNudgeShown();
    EXPECT_EQ(SettingsReader::counter("studioGuideNudgeSessionsShown"), 1);
    EXPECT_TRUE(DazudIdidSettings::shouldShowGuideNudge());
    TipsSettings::resetGuideNudgeCreditForNewLaunch();  // the next launch
    DazudIdidSettings::markGuideNudgeShown();
    EXPECT_FALSE(DazudIdidSettings::shouldShowGuideNudge());
    store_->remove("studioGuideNudgeSessionsShown");
    DazudIdidSettings::retireGuideNudge();
    EXPECT_FALSE(DazudIdidSettings::shouldShowGuideNudge());

    for (int i = 0; i < 5; ++i) DazudIdidSettings::noteCanvasFramingPanCompleted();
    EXPECT_EQ(SettingsReader::counter("canvasFramingSuccessfulPanCount"), 3);
    EXPECT_FALSE(DazudIdidSettings::shouldShowCanvasFramingHint());

    EXPECT_TRUE(TipsSettings::shareBubbleDubHintEligible(false, 1));
    EXPECT_FALSE(TipsSettings::shareBubbleDubHintEligible(false, 2));
    EXPECT_FALSE(TipsSettings::shareBubbleDubHintEligible(true, 0));
    EXPECT_TRUE(TipsSettings::voiceCoachEligible(true, false, false));
    EXPECT_FALSE(TipsSettings::voiceCoachEligible(true, false, true));
}

}  // namespace
}  // namespace doziv
