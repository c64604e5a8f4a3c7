#pragma once
#include <string_view>

namespace doziv {

// The studio's camera direction, canvas and design switches.
// A switch reads a stored Boolean, anything else as its default.
class StudioCanvasSettings {
public:
    static constexpr std::string_view cameraScenesEnabledKey = "enableCameraScenes";
    static bool isCameraScenesEnabled();
    static constexpr std::string_view cameraSceneLayoutsEnabledKey = "enableCameraSceneLayouts";
    static bool isCameraSceneLayoutsEnabled();
    static constexpr std::string_view cameraLayoutPresetsEnabledKey = "enableCameraLayoutPresets";
    static bool isCameraLayoutPresetsEnabled();
    static constexpr std::string_view cameraLayoutsV2EnabledKey = "enableCameraLayoutsV2";
    static bool isCameraLayoutsV2Enabled();
    static constexpr std::string_view unifiedLayoutScenesEnabledKey = "enableUnifiedLayoutScenes";
    static bool isUnifiedLayoutScenesEnabled();
    static constexpr std::string_view studioSimpleScenesEnabledKey = "enableStudioSimpleScenes";
    static bool isStudioSimpleScenesEnabled();
    static constexpr std::string_view cameraGoalFirstFlowEnabledKey = "enableCameraGoalFirstFlow";
    static bool isCameraGoalFirstFlowEnabled();
    static constexpr std::string_view cameraBubbleQuickControlsEnabledKey = "enableCameraBubbleQuickControls";
    static bool isCameraBubbleQuickControlsEnabled();
    static constexpr std::string_view positionGridEnabledKey = "enableCameraPositionGrid";
    static bool isPositionGridEnabled();
    static constexpr std::string_view splitV2EnabledKey = "enableSplitV2";
    static bool isSplitV2Enabled();
    static constexpr std::string_view stageV2EnabledKey = "enableStageV2";
    static bool isStageV2Enabled();
    static constexpr std::string_view splitRatioSliderEnabledKey = "enableSplitRatioSlider";
    static bool isSplitRatioSliderEnabled();
    static constexpr std::string_view layoutFavoritesEnabledKey = "enableLayoutFavorites";
    static bool isLayoutFavoritesEnabled();
    static constexpr std::string_view cinematicSceneTransitionsEnabledKey = "enableCinematicSceneTransitions";
    static bool isCinematicSceneTransitionsEnabled();
    static constexpr std::string_view cameraReframeEnabledKey = "enableCameraReframe";
    static bool isCameraReframeEnabled();
    static constexpr std::string_view directionSuggestionsEnabledKey = "enableDirectionSuggestions";
    static bool isDirectionSuggestionsEnabled();
    static constexpr std::string_view exportCanvasEnabledKey = "enableExportCanvas";
    static bool isExportCanvasEnabled();
    static constexpr std::string_view platformNativeCanvasEnabledKey = "enablePlatformNativeCanvas";
    static bool isPlatformNativeCanvasEnabled();
    static constexpr std::string_view canvasFormatPromotionEnabledKey = "enableCanvasFormatPromotion";
    static bool isCanvasFormatPromotionEnabled();
    static constexpr std::string_view canvasStackLayoutsEnabledKey = "enableCanvasStackLayouts";
    static bool isCanvasStackLayoutsEnabled();
    static constexpr std::string_view canvasScreenFillEnabledKey = "enableCanvasScreenFill";
    static bool isCanvasScreenFillEnabled();
    static constexpr std::string_view canvasFramingEnabledKey = "enableCanvasFraming";
    static bool isCanvasFramingEnabled();
    static constexpr std::string_view canvasAutoFollowEnabledKey = "enableCanvasAutoFollow";
    static bool isCanvasAutoFollowEnabled();
    static constexpr std::string_view originalCanvasCropEnabledKey = "enableOriginalCanvasCrop";
    static bool isOriginalCanvasCropEnabled();
    static constexpr std::string_view sourceCropHeaderPromotionEnabledKey = "enableSourceCropHeaderPromotion";
    static bool isSourceCropHeaderPromotionEnabled();
    static constexpr std::string_view canvasSceneCompilationEnabledKey = "enableCanvasSceneCompilation";
    static bool isCanvasSceneCompilationEnabled();
    static constexpr std::string_view studioCanvasGeometryHotSwapEnabledKey =
        "enableStudioCanvasGeometryHotSwap";
    static bool isStudioCanvasGeometryHotSwapEnabled();
    static constexpr std::string_view previewHotSwapEnabledKey = "enablePreviewHotSwap";
    static bool isPreviewHotSwapEnabled();
    static constexpr std::string_view unifiedDesignPanelEnabledKey = "enableUnifiedDesignPanel";
    static bool isUnifiedDesignPanelEnabled();
    static constexpr std::string_view unifiedPaddingEnabledKey = "enableUnifiedPadding";
    static bool isUnifiedPaddingEnabled();

    // "wholeVideo" or "fromHere": the scope last chosen for a camera layout change.
    static constexpr std::string_view studioCameraScopeDefaultKey = "studioCameraScopeDefault";
};

}  // namespace doziv
