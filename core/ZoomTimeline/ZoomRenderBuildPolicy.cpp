#include "ZoomTimeline/ZoomRenderBuildPolicy.h"

#include "Utilities/UserDefaults.h"
#include "ZoomTimeline/ZoomJsonSupport.h"

namespace doziv {

namespace {

constexpr std::array<std::string_view, ZoomRenderBuildPolicy::switchCount> kKeys{
    "exportCanvasEnabled",
    "platformNativeCanvasEnabled",
    "canvasScreenFillEnabled",
    "canvasFramingEnabled",
    "canvasAutoFollowEnabled",
    "sourceCropEnabled",
    "alignedCanvasStackEnabled",
    "unifiedPaddingEnabled",
    "cameraScenesEnabled",
    "cameraSceneLayoutsEnabled",
    "canvasSceneCompilationEnabled",
    "cinematicSceneTransitionsEnabled",
    "bubbleAutoHideEnabled",
    "bubbleShrinkEnabled",
    "legacyCameraUsesShrink",
    "cameraBarCropEnabled",
    "overlaysWithDesignEnabled",
    "maskOverlayComposeEnabled",
    "backdropImageEnabled",
    "backdropWallpaperImagesEnabled",
    "headGapFillEnabled",
    "writerExportEnabled",
    "dubTailHoldEnabled",
};

// The settings behind each switch; empty for the two fixed ones.
constexpr std::array<std::string_view, ZoomRenderBuildPolicy::switchCount> kSettings{
    "enableExportCanvas",
    "enablePlatformNativeCanvas",
    "enableCanvasScreenFill",
    "enableCanvasFraming",
    "enableCanvasAutoFollow",
    "enableOriginalCanvasCrop",
    "enableCanvasAlignedStack",
    "enableUnifiedPadding",
    "enableCameraScenes",
    "enableCameraSceneLayouts",
    "enableCanvasSceneCompilation",
    "enableCinematicSceneTransitions",
    "dazudIdidBubbleAutoHideEnabled",
    "dazudIdidBubbleShrinkModeEnabled",
    "",
    "enableCameraBarCrop",
    "dazudIdidOverlaysWithDesignEnabled",
    "enableMaskOverlayCompose",
    "enableBackdropImageBackground",
    "enableBackdropWallpaperImages",
    "enableHeadGapFill",
    "enableWriterExport",
    "",
};

std::shared_ptr<const std::string> identityBox(std::string_view text) {
    static const auto shared =
        std::make_shared<const std::string>(ZoomRenderBuildPolicy::currentSceneMotionIdentity);
    if (text == ZoomRenderBuildPolicy::currentSceneMotionIdentity) return shared;
    return std::make_shared<const std::string>(text);
}

}  // namespace

ZoomRenderBuildPolicy::ZoomRenderBuildPolicy(const std::array<bool, switchCount>& switches,
                                             std::string_view sceneMotionIdentity)
    : switches_(switches), identity_(identityBox(sceneMotionIdentity)) {}

std::string_view ZoomRenderBuildPolicy::key(Switch which) {
    return kKeys[which];
}

ZoomRenderBuildPolicy ZoomRenderBuildPolicy::current(const UserDefaults& defaults, bool isDevelopmentBuild) {
    std::array<bool, switchCount> switches{};
    for (size_t i = 0; i < switchCount; ++i)
        switches[i] = kSettings[i].empty() || defaults.isEnabledUnlessFalse(std::string(kSettings[i]));
    if (isDevelopmentBuild) {
        switches[bubbleAutoHideEnabled] = true;
        switches[overlaysWithDesignEnabled] = true;
        switches[maskOverlayComposeEnabled] = true;
    }
    switches[legacyCameraUsesShrink] = true;
    switches[dubTailHoldEnabled] = false;
    return ZoomRenderBuildPolicy(switches, currentSceneMotionIdentity);
}

Json ZoomRenderBuildPolicy::toJson() const {
    Json object{{"sceneMotionIdentity", *identity_}};
    for (size_t i = 0; i < switchCount; ++i) object[std::string(kKeys[i])] = switches_[i];
    return object;
}

ZoomRenderBuildPolicy ZoomRenderBuildPolicy::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    const std::string identity = json::requiredString(value, "sceneMotionIdentity", path);
    std::array<bool, switchCount> switches{};
    for (size_t i = 0; i < switchCount; ++i) switches[i] = json::requiredBool(value, kKeys[i], path);
    return ZoomRenderBuildPolicy(switches, identity);
}

}  // namespace doziv
