#include "Composition/ZoomCameraLayerComposition.h"
#include "Composition/ZoomCameraLayerInstruction.h"
#include "Composition/ZoomRenderSegments.h"
#include "Video/VideoFrame.h"

#include <gtest/gtest.h>

namespace doziv {
namespace {

const ZoomCameraLayerInstruction::Fields& fieldsOf(const ZoomVideoComposition& composition) {
    return static_cast<const ZoomCameraLayerInstruction&>(*composition.instructions.at(0)).fields();
}

ZoomCameraLayerComposition::Input input() {
    ZoomCameraLayerComposition::Input in;
    in.screenTrackID = 1;
    in.cameraTrackID = 2;
    in.segments = {};
    in.masterRect = Rect(0, 0, 1920, 1080);
    in.outputSize = Size{1920, 1080};
    in.compositionDuration = MediaTime(18000, 600);
    in.fps = 30;
    in.masterSessionStartSeconds = 2.25;
    in.cameraHeadFallbackFrame = VideoFrame::make(PixelFormat::BGRA, 2, 2);
    in.bubbleAutoHide = true;
    in.bubbleCoveringWindows = {{1, 2}};
    return in;
}

TEST(CameraLayerComposition, OneSelfContainedInstructionWithTheAnchorAsGeometryOffset) {
    auto in = input();
    in.contentDuration = MediaTime(15000, 600);
    const auto composition = ZoomCameraLayerComposition::build(in);
    EXPECT_TRUE(ZoomRenderSegments::isSelfContainedInstructionComposition(composition));
    const auto& f = fieldsOf(composition);
    EXPECT_EQ(f.end, 30);
    EXPECT_EQ(f.contentDurationSeconds, 25);
    EXPECT_EQ(f.geometryTimeOffset, 2.25);
    EXPECT_EQ(f.cameraTrackID, 2);
    EXPECT_TRUE(f.cameraHeadFallbackFrame);
    EXPECT_EQ(f.bubbleCoveringWindows, (std::vector<std::pair<double, double>>{{1, 2}}));
}

TEST(CameraLayerComposition, WithoutACameraTrackThereIsNoCameraStillOrCoveringWindow) {
    auto in = input();
    in.cameraTrackID = 0;
    in.masterSessionStartSeconds = -0.4;
    const auto composition = ZoomCameraLayerComposition::build(in);
    const auto& f = fieldsOf(composition);
    EXPECT_EQ(f.geometryTimeOffset, 0);
    EXPECT_EQ(f.contentDurationSeconds, 30);  // no delivery duration: the composition's
    EXPECT_FALSE(f.cameraHeadFallbackFrame);
    EXPECT_TRUE(f.bubbleCoveringWindows.empty());
}

TEST(CameraLayerComposition, ShrinkDodgesOnlyLegacyOrFollowingTracks) {
    auto in = input();
    in.bubbleAutoHide = false;
    in.bubbleOcclusionShrink = true;
    in.cameraTimeline.zoomResponse = ZoomCameraZoomResponse::defaultResponse();
    EXPECT_TRUE(fieldsOf(ZoomCameraLayerComposition::build(in)).bubbleCoveringWindows.empty());
    in.cameraTimeline.layoutFollowsZoom = true;
    EXPECT_FALSE(fieldsOf(ZoomCameraLayerComposition::build(in)).bubbleCoveringWindows.empty());
}

}  // namespace
}  // namespace doziv
