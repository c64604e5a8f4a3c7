#pragma once
#include <string_view>

namespace doziv {

// Automatic zoom, follow path, cursor and overlay, viewfinder and export settings.
// A switch reads a stored Boolean, anything else as its default.
class SmartZoomSettings {
public:
    static constexpr std::string_view dazudIdidEnabledKey = "dazudIdidEnabled";
    static bool isDazudIdidEnabled();
    static constexpr std::string_view unifiedZoomPipelineEnabledKey = "dazudIdidUnifiedPipelineEnabled";
    static bool isUnifiedZoomPipelineEnabled();
    static constexpr std::string_view followPathCaptureEnabledKey = "dazudIdidFollowPathCaptureEnabled";
    static bool isFollowPathCaptureEnabled();
    static constexpr std::string_view followMotionRefinementEnabledKey =
        "dazudIdidFollowMotionRefinementEnabled";
    static bool isFollowMotionRefinementEnabled();
    static constexpr std::string_view followLeadCompensationEnabledKey =
        "dazudIdidFollowLeadCompensationEnabled";
    static bool isFollowLeadCompensationEnabled();
    static constexpr std::string_view framingAutoSteadyEnabledKey = "dazudIdidFramingAutoSteady";
    static bool isFramingAutoSteadyEnabled();
    static constexpr std::string_view cursorTraceEnabledKey = "dazudIdidCursorTraceEnabled";
    static bool isCursorTraceEnabled();
    static constexpr std::string_view cursorShapesEnabledKey = "dazudIdidCursorShapesEnabled";
    static bool isCursorShapesEnabled();
    static constexpr std::string_view cursorRerenderEnabledKey = "dazudIdidCursorRerenderEnabled";
    static bool isCursorRerenderEnabled();
    static constexpr std::string_view presentationRenderOverlaysEnabledKey =
        "presentationRenderOverlaysEnabled";
    static bool isPresentationRenderOverlaysEnabled();
    static constexpr std::string_view overlaysWithDesignEnabledKey = "dazudIdidOverlaysWithDesignEnabled";
    static bool isOverlaysWithDesignEnabled();
    static constexpr std::string_view viewfinderSpotlightKey = "zoomViewfinderSpotlightEnabled";
    static bool isViewfinderSpotlightEnabled();

    static constexpr std::string_view intentAwareEnabledKey = "dazudIdidIntentAwareEnabled";
    static constexpr std::string_view renderQualityKey = "dazudIdidRenderQuality";
    static constexpr std::string_view followLeadFactorKey = "dazudIdidFollowLeadFactor";
    static constexpr std::string_view viewfinderLiveEnabledKey = "dazudIdidViewfinderLiveEnabled";
    static constexpr std::string_view viewfinderStudioEnabledKey = "dazudIdidViewfinderStudioEnabled";
    static constexpr std::string_view exportCodecKey = "dazudIdidExportCodec";
    static constexpr std::string_view zoomStrengthKey = "dazudIdidStrength";
    static constexpr std::string_view targetPanEnabledKey = "dazudIdidTargetPanEnabled";
    static constexpr std::string_view adaptiveScaleEnabledKey = "dazudIdidAdaptiveScaleEnabled";
    static constexpr std::string_view hiddenSettingsSectionsKey = "settingsShowHiddenSections";

    static void setFramingAutoSteadyEnabled(bool enabled);
    // 0 with lead compensation off; else the stored number clamped to 0 ... 1 (not finite or not a
    // number: 1).
    static double followLeadFactor();
    // Only reachable from the hidden settings sections.
    static bool showHiddenSettingsSections();
    static bool isViewfinderEnabled(bool forStudioMode);
    // "h264" or "hevc"; anything else stored reads "h264".
    static std::string_view exportCodec();
    // "balanced" removes the key so the zoom policy's own default applies.
    static void setZoomStrength(std::string_view strengthRawValue);
};

}  // namespace doziv
