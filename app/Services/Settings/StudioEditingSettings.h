#pragma once
#include <string_view>

namespace doziv {

// The studio editor's shell, timeline, cleanup, captions, masks and badges switches, and the
// live preview's preferences.
// A switch reads a stored Boolean, anything else as its default.
class StudioEditingSettings {
public:
    static constexpr std::string_view studioShellV2EnabledKey = "enableStudioShellV2";
    static bool isStudioShellV2Enabled();
    static constexpr std::string_view studioTransportBarEnabledKey = "enableStudioTransportBar";
    static bool isStudioTransportBarEnabled();
    static constexpr std::string_view studioInspectorCollapseEnabledKey = "enableStudioInspectorCollapse";
    static bool isStudioInspectorCollapseEnabled();
    static constexpr std::string_view studioTimelineResizeEnabledKey = "enableStudioTimelineResize";
    static bool isStudioTimelineResizeEnabled();
    static constexpr std::string_view timelineLaneGrammarEnabledKey = "enableTimelineLaneGrammar";
    static bool isTimelineLaneGrammarEnabled();
    static constexpr std::string_view timelineLaneOrderEnabledKey = "enableTimelineLaneOrder";
    static bool isTimelineLaneOrderEnabled();
    static constexpr std::string_view studioEmptyLaneCollapseEnabledKey = "enableStudioEmptyLaneCollapse";
    static bool isStudioEmptyLaneCollapseEnabled();
    static constexpr std::string_view studioLaneDirectManipulationEnabledKey =
        "enableStudioLaneDirectManipulation";
    static bool isStudioLaneDirectManipulationEnabled();
    static constexpr std::string_view studioPlayheadGrabEnabledKey = "enableStudioPlayheadGrab";
    static bool isStudioPlayheadGrabEnabled();
    static constexpr std::string_view studioWheelZoomEnabledKey = "enableStudioWheelZoom";
    static bool isStudioWheelZoomEnabled();
    static constexpr std::string_view zoomSelectionBarEnabledKey = "enableZoomSelectionBar";
    static bool isZoomSelectionBarEnabled();
    static constexpr std::string_view unifiedTrimToolEnabledKey = "enableUnifiedTrimTool";
    static bool isUnifiedTrimToolEnabled();
    static constexpr std::string_view timelineVideoTrimEnabledKey = "enableTimelineVideoTrim";
    static bool isTimelineVideoTrimEnabled();
    static constexpr std::string_view timelineSectionCutEnabledKey = "enableTimelineSectionCut";
    static bool isTimelineSectionCutEnabled();
    static constexpr std::string_view timelineSpeedRegionsEnabledKey = "enableTimelineSpeedRegions";
    static bool isTimelineSpeedRegionsEnabled();
    static constexpr std::string_view typingSpeedupProposalsEnabledKey =
        "dazudIdidTypingSpeedupProposalsEnabled";
    static bool isTypingSpeedupProposalsEnabled();
    static constexpr std::string_view removeSilencesEnabledKey = "dazudIdidRemoveSilencesEnabled";
    static bool isRemoveSilencesEnabled();
    static constexpr std::string_view removeSilencesWYSIWYGKey = "dazudIdidRemoveSilencesWYSIWYG";
    static bool isRemoveSilencesWYSIWYGEnabled();
    static constexpr std::string_view fillerWordRemovalEnabledKey = "enableFillerWordRemoval";
    static bool isFillerWordRemovalEnabled();
    static constexpr std::string_view flaggedTabEnabledKey = "enableFlaggedTab";
    static bool isFlaggedTabEnabled();
    static constexpr std::string_view silencesPanelEntryEnabledKey = "enableSilencesPanelEntry";
    static bool isSilencesPanelEntryEnabled();
    static constexpr std::string_view audioLaneEditingEnabledKey = "enableAudioLaneEditing";
    static bool isAudioLaneEditingEnabled();
    static constexpr std::string_view studioCaptionsEnabledKey = "enableStudioCaptions";
    static bool isStudioCaptionsEnabled();
    static constexpr std::string_view captionsPanelOnlyEnabledKey = "enableCaptionsPanelOnly";
    static bool isCaptionsPanelOnlyEnabled();
    static constexpr std::string_view studioCaptionDragEnabledKey = "enableStudioCaptionDrag";
    static bool isStudioCaptionDragEnabled();
    static constexpr std::string_view videoRedactionEnabledKey = "enableVideoRedaction";
    static bool isVideoRedactionEnabled();
    static constexpr std::string_view redactionEditingV2EnabledKey = "enableRedactionEditingV2";
    static bool isRedactionEditingV2Enabled();
    static constexpr std::string_view redactionLiveDragPreviewEnabledKey = "enableRedactionLiveDragPreview";
    static bool isRedactionLiveDragPreviewEnabled();
    static constexpr std::string_view maskPanelOnlyEnabledKey = "enableMaskPanelOnly";
    static bool isMaskPanelOnlyEnabled();
    static constexpr std::string_view maskHighlightsEnabledKey = "enableMaskHighlights";
    static bool isMaskHighlightsEnabled();
    static constexpr std::string_view maskOverlayComposeEnabledKey = "enableMaskOverlayCompose";
    static bool isMaskOverlayComposeEnabled();
    static constexpr std::string_view stepMarkerLiveDragPreviewEnabledKey = "enableStepMarkerLiveDragPreview";
    static bool isStepMarkerLiveDragPreviewEnabled();
    static constexpr std::string_view socialBadgesEnabledKey = "enableSocialBadges";
    static bool isSocialBadgesEnabled();
    static constexpr std::string_view creatorBadgesEnabledKey = "enableCreatorBadges";
    static bool isCreatorBadgesEnabled();
    static constexpr std::string_view studioOverlayPreviewEnabledKey = "enableStudioOverlayPreview";
    static bool isStudioOverlayPreviewEnabled();
    static constexpr std::string_view studioMultiLanguageShareSheetEnabledKey =
        "enableStudioMultiLanguageShareSheet";
    static bool isStudioMultiLanguageShareSheetEnabled();
    static constexpr std::string_view autoTitleEnabledKey = "dazudIdidAutoTitleEnabled";
    static bool isAutoTitleEnabled();
    static constexpr std::string_view studioRevealGateEnabledKey = "studioRevealGateEnabled";
    static bool isStudioRevealGateEnabled();
    static constexpr std::string_view automaticTimelineFollowingKey = "studioAutomaticallyFollowPlayback";
    static bool automaticallyFollowsTimelinePlayback();
    static void setAutomaticallyFollowsTimelinePlayback(bool enabled);
    static constexpr std::string_view studioPreviewMutedKey = "studioPreviewMuted";
    static bool isPreviewMuted();

    static constexpr std::string_view studioPreviewVolumeKey = "studioPreviewVolume";

    // 0 ... 1; 1 when nothing or no number is stored.
    static float previewVolume();
    static void setPreviewVolume(float volume);
    static void setPreviewMuted(bool muted);
};

}  // namespace doziv
