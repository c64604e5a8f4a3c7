#include "Composition/ZoomCameraSceneStage.h"

#include <gtest/gtest.h>

namespace doziv {
namespace {

using Switch = ZoomRenderBuildPolicy::Switch;
using Kind = CameraSceneLayout::Kind;

ZoomRenderBuildPolicy policyWith(std::initializer_list<Switch> on) {
    std::array<bool, ZoomRenderBuildPolicy::switchCount> switches{};
    for (auto which : on) switches[which] = true;
    return ZoomRenderBuildPolicy(switches, ZoomRenderBuildPolicy::currentSceneMotionIdentity);
}

// Records which scene compiler services a run asked for.
struct Calls {
    int compile = 0, follow = 0, normalise = 0;
    bool normalisedBeforeCompile = false;
};

ZoomCameraSceneStage::Input stageInput(Calls& calls, ZoomScreenLayoutTimeline compiledLayout) {
    ZoomCameraSceneStage::Input input;
    input.cameraLayer.masterSessionStartSeconds = -0.4;
    input.cameraLayer.timeline.scenes =
        std::vector<ZoomCameraScene>{ZoomCameraScene("s", 0, 10, CameraSceneLayout::plain(Kind::cameraFull))};
    input.cameraLayer.timeline.events = {ZoomCameraEvent::geometry(0, Rect(10, 10, 100, 100))};
    input.cameraLayer.timeline.layoutFollowsZoom = true;
    input.masterRect = Rect(0, 0, 1920, 1080);
    input.renderSize = Size{1920, 1080};
    input.contentDurationSeconds = 10;
    input.buildPolicy = policyWith({Switch::cameraScenesEnabled, Switch::bubbleAutoHideEnabled});
    input.services.compile = [&calls,
                              compiledLayout](const ZoomCameraSceneServices::CompileRequest& request) {
        ++calls.compile;
        calls.normalisedBeforeCompile = calls.normalise > 0;
        EXPECT_EQ(request.geometryTimeOffset, 0);  // a negative start counts as zero
        ZoomCameraTimeline compiled = request.timeline;
        compiled.scenes.reset();
        return ZoomCameraSceneServices::Compiled{compiled, compiledLayout, {{2, 3}}};
    };
    input.services.applyLayoutFollowsZoom = [&calls](const ZoomCameraSceneServices::FollowRequest& request) {
        ++calls.follow;
        EXPECT_EQ(request.protectedWindows, (ZoomCameraSceneServices::Windows{{2, 3}}));
        return ZoomCameraSceneServices::Followed{request.timeline, {{4, 5}}};
    };
    input.services.normalizedOriginalTimeline = [&calls](const ZoomCameraTimeline& timeline, const Rect&) {
        ++calls.normalise;
        return timeline;
    };
    return input;
}

const ZoomScreenLayoutTimeline cardLayout({ZoomScreenLayoutSpan{
                                              0, 10, Rect(100, 100, 800, 450), {}, false, false}},
                                          false, {});

TEST(CameraSceneStage, OriginalCanvasCompilesFollowsAndFades) {
    Calls calls;
    auto input = stageInput(calls, cardLayout);
    input.buildPolicy = policyWith(
        {Switch::cameraScenesEnabled, Switch::cameraSceneLayoutsEnabled, Switch::bubbleAutoHideEnabled});
    const auto output = ZoomCameraSceneStage::run(input);
    EXPECT_EQ(calls.compile, 1);
    EXPECT_EQ(calls.follow, 1);
    EXPECT_EQ(calls.normalise, 0);  // no split-stage policy
    EXPECT_FALSE(output.cameraLayer.timeline.scenes);
    EXPECT_EQ(output.cameraLayer.masterSessionStartSeconds, -0.4);  // kept unclamped
    ASSERT_TRUE(output.screenLayout);
    EXPECT_EQ(output.protectedWindows, (ZoomCameraSceneStage::Windows{{2, 3}}));
    EXPECT_EQ(output.bubbleOcclusionExcludedWindows, (ZoomCameraSceneStage::Windows{{4, 5}}));
    EXPECT_TRUE(output.bubbleAutoHide);  // a legacy track under auto-hide
    EXPECT_TRUE(output.bubbleCanMove);
}

TEST(CameraSceneStage, SceneLayoutsOffCompileButHandNoLayoutOn) {
    Calls calls;
    auto input = stageInput(calls, cardLayout);
    input.landscapeLayoutPolicy = ZoomLandscapeLayoutPolicy::splitStageV1;
    const auto output = ZoomCameraSceneStage::run(input);
    EXPECT_EQ(calls.compile, 1);
    EXPECT_TRUE(calls.normalisedBeforeCompile);
    EXPECT_FALSE(output.screenLayout);
}

TEST(CameraSceneStage, CompiledLayoutWithoutSpansKeepsTheBuildsLayout) {
    Calls calls;
    auto input = stageInput(calls, ZoomScreenLayoutTimeline({}, false, {}));
    input.buildPolicy = policyWith({Switch::cameraScenesEnabled, Switch::cameraSceneLayoutsEnabled});
    input.screenLayout = cardLayout;
    const auto output = ZoomCameraSceneStage::run(input);
    ASSERT_TRUE(output.screenLayout);
    EXPECT_EQ(*output.screenLayout, cardLayout);
}

TEST(CameraSceneStage, OtherCanvasesReflowWithoutCompilingFollowingOrOcclusion) {
    Calls calls;
    auto input = stageInput(calls, cardLayout);
    input.effectiveCanvas = ZoomExportCanvas::vertical;
    input.renderSize = Size{1080, 1920};
    ZoomTimelineInfo plain;
    input.overlayTimeline = plain;
    const auto output = ZoomCameraSceneStage::run(input);
    EXPECT_EQ(calls.compile, 0);
    EXPECT_EQ(calls.follow, 0);
    EXPECT_FALSE(output.bubbleAutoHide);
    EXPECT_FALSE(output.bubbleCanMove);
    ASSERT_TRUE(output.screenLayout);  // the reflowed layout is used whatever the scene-layout switch says
    EXPECT_FALSE(output.cameraLayer.timeline.scenes);
    EXPECT_FALSE(output.overlayTimeline);  // a plain timeline adds nothing to a tall canvas
}

}  // namespace
}  // namespace doziv
