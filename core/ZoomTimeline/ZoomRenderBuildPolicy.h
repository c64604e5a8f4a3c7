#pragma once
#include "Utilities/Json.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace doziv {

class UserDefaults;

// A snapshot of the render switches and the scene-motion identity, taken once per build, so one build
// sees one consistent set of switches; two snapshots are equal only when every value agrees.
class ZoomRenderBuildPolicy {
public:
    enum Switch {
        exportCanvasEnabled,
        platformNativeCanvasEnabled,
        canvasScreenFillEnabled,
        canvasFramingEnabled,
        canvasAutoFollowEnabled,
        sourceCropEnabled,
        alignedCanvasStackEnabled,
        unifiedPaddingEnabled,
        cameraScenesEnabled,
        cameraSceneLayoutsEnabled,
        canvasSceneCompilationEnabled,
        cinematicSceneTransitionsEnabled,
        bubbleAutoHideEnabled,
        bubbleShrinkEnabled,
        legacyCameraUsesShrink,
        cameraBarCropEnabled,
        overlaysWithDesignEnabled,
        maskOverlayComposeEnabled,
        backdropImageEnabled,
        backdropWallpaperImagesEnabled,
        headGapFillEnabled,
        writerExportEnabled,
        dubTailHoldEnabled,
        switchCount
    };
    static constexpr size_t storedValueCount = 24;  // the identity and the 23 switches
    static constexpr std::string_view currentSceneMotionIdentity =
        "scene-motion/coordinated-layout-visibility-actions-typing-cadence-cursor-clip-stage-bounds-split-"
        "inheritance-15";

    ZoomRenderBuildPolicy(const std::array<bool, switchCount>& switches,
                          std::string_view sceneMotionIdentity);

    // Every switch read afresh from the settings. The development build always has the three
    // switches that it cannot turn off on.
    static ZoomRenderBuildPolicy current(const UserDefaults& defaults, bool isDevelopmentBuild = false);
    static std::string_view key(Switch which);

    const std::string& sceneMotionIdentity() const { return *identity_; }
    bool value(Switch which) const { return switches_[which]; }

    Json toJson() const;
    static ZoomRenderBuildPolicy fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomRenderBuildPolicy& a, const ZoomRenderBuildPolicy& b) {
        return a.switches_ == b.switches_ && *a.identity_ == *b.identity_;
    }

private:
    std::array<bool, switchCount> switches_;
    std::shared_ptr<const std::string> identity_;  // the usual identity is one shared text
};

}  // namespace doziv
