#include "Services/Settings/StudioCanvasSettings.h"

#include "Services/Settings/SettingsReader.h"

namespace doziv {

bool StudioCanvasSettings::isCameraScenesEnabled() {
    return SettingsReader::switchValue(cameraScenesEnabledKey, true);
}

bool StudioCanvasSettings::isCameraSceneLayoutsEnabled() {
    return SettingsReader::switchValue(cameraSceneLayoutsEnabledKey, true);
}

bool StudioCanvasSettings::isCameraLayoutPresetsEnabled() {
    return SettingsReader::switchValue(cameraLayoutPresetsEnabledKey, true);
}

bool StudioCanvasSettings::isCameraLayoutsV2Enabled() {
    return SettingsReader::switchValue(cameraLayoutsV2EnabledKey, true);
}

bool StudioCanvasSettings::isUnifiedLayoutScenesEnabled() {
    return SettingsReader::switchValue(unifiedLayoutScenesEnabledKey, true);
}

bool StudioCanvasSettings::isStudioSimpleScenesEnabled() {
    return SettingsReader::switchValue(studioSimpleScenesEnabledKey, true);
}

bool StudioCanvasSettings::isCameraGoalFirstFlowEnabled() {
    return SettingsReader::switchValue(cameraGoalFirstFlowEnabledKey, true);
}

bool StudioCanvasSettings::isCameraBubbleQuickControlsEnabled() {
    return SettingsReader::switchValue(cameraBubbleQuickControlsEnabledKey, true);
}

bool StudioCanvasSettings::isPositionGridEnabled() {
    return SettingsReader::switchValue(positionGridEnabledKey, true);
}

bool StudioCanvasSettings::isSplitV2Enabled() {
    return SettingsReader::switchValue(splitV2EnabledKey, true);
}

bool StudioCanvasSettings::isStageV2Enabled() {
    return SettingsReader::switchValue(stageV2EnabledKey, true);
}

bool StudioCanvasSettings::isSplitRatioSliderEnabled() {
    return SettingsReader::switchValue(splitRatioSliderEnabledKey, true);
}

bool StudioCanvasSettings::isLayoutFavoritesEnabled() {
    return SettingsReader::switchValue(layoutFavoritesEnabledKey, true);
}

bool StudioCanvasSettings::isCinematicSceneTransitionsEnabled() {
    return SettingsReader::switchValue(cinematicSceneTransitionsEnabledKey, true);
}

bool StudioCanvasSettings::isCameraReframeEnabled() {
    if (SettingsReader::isDevBundle()) return true;
    return SettingsReader::switchValue(cameraReframeEnabledKey, true);
}

bool StudioCanvasSettings::isExportCanvasEnabled() {
    return SettingsReader::switchValue(exportCanvasEnabledKey, true);
}

bool StudioCanvasSettings::isPlatformNativeCanvasEnabled() {
    return SettingsReader::switchValue(platformNativeCanvasEnabledKey, true);
}

bool StudioCanvasSettings::isCanvasFormatPromotionEnabled() {
    return SettingsReader::switchValue(canvasFormatPromotionEnabledKey, true);
}

bool StudioCanvasSettings::isCanvasStackLayoutsEnabled() {
    return SettingsReader::switchValue(canvasStackLayoutsEnabledKey, true);
}

bool StudioCanvasSettings::isCanvasScreenFillEnabled() {
    return SettingsReader::switchValue(canvasScreenFillEnabledKey, true);
}

bool StudioCanvasSettings::isCanvasFramingEnabled() {
    return SettingsReader::switchValue(canvasFramingEnabledKey, true);
}

bool StudioCanvasSettings::isCanvasAutoFollowEnabled() {
    return SettingsReader::switchValue(canvasAutoFollowEnabledKey, true);
}

bool StudioCanvasSettings::isOriginalCanvasCropEnabled() {
    return SettingsReader::switchValue(originalCanvasCropEnabledKey, true);
}

bool StudioCanvasSettings::isSourceCropHeaderPromotionEnabled() {
    return SettingsReader::switchValue(sourceCropHeaderPromotionEnabledKey, true);
}

bool StudioCanvasSettings::isCanvasSceneCompilationEnabled() {
    return SettingsReader::switchValue(canvasSceneCompilationEnabledKey, true);
}

bool StudioCanvasSettings::isStudioCanvasGeometryHotSwapEnabled() {
    return SettingsReader::switchValue(studioCanvasGeometryHotSwapEnabledKey, true);
}

bool StudioCanvasSettings::isPreviewHotSwapEnabled() {
    return SettingsReader::switchValue(previewHotSwapEnabledKey, true);
}

bool StudioCanvasSettings::isUnifiedDesignPanelEnabled() {
    return SettingsReader::switchValue(unifiedDesignPanelEnabledKey, true);
}

bool StudioCanvasSettings::isUnifiedPaddingEnabled() {
    return SettingsReader::switchValue(unifiedPaddingEnabledKey, true);
}
bool StudioCanvasSettings::isDirectionSuggestionsEnabled() {
    if (!isCameraScenesEnabled()) return false;
    if (SettingsReader::isDevBundle()) return true;
    return SettingsReader::switchValue(directionSuggestionsEnabledKey, true);
}

}  // namespace doziv
