#include "Composition/ZoomCanvasReflow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace doziv {
namespace {

using Kind = CameraSceneLayout::Kind;
using StackPosition = ZoomCanvasLayoutPlanner::StackPosition;

ZoomRenderBuildPolicy policyWith(std::initializer_list<ZoomRenderBuildPolicy::Switch> on) {
    std::array<bool, ZoomRenderBuildPolicy::switchCount> switches{};
    for (auto which : on) switches[which] = true;
    return ZoomRenderBuildPolicy(switches, ZoomRenderBuildPolicy::currentSceneMotionIdentity);
}

void expectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9) << actual.debugDescription();
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9) << actual.debugDescription();
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << actual.debugDescription();
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << actual.debugDescription();
}

// A tall canvas whose master has the canvas's own size, so master space equals canvas space.
ZoomCanvasReflow::Input tallCanvas() {
    ZoomCanvasReflow::Input input;
    input.renderSize = Size{1080, 1920};
    input.masterRect = Rect(0, 0, 1080, 1920);
    input.durationSeconds = 10;
    input.timeline.style.shape = "circle";
    return input;
}

TEST(CanvasReflow, PlainStackOnATallCanvas) {
    auto input = tallCanvas();
    input.masterRect = Rect(0, 0, 1920, 1080);  // a 16:9 master
    const auto result = ZoomCanvasReflow::canvasReflow(input);
    ASSERT_EQ(result.screenLayout.spans().size(), 1u);
    const auto& span = result.screenLayout.spans()[0];
    EXPECT_EQ(span.end, 10);
    // Camera (37.8, 37.8, 1004.4, 576) and the screen fitted into (37.8, 651.6, 1004.4, 1230.6), both
    // taken from canvas pixels into master pixels.
    ASSERT_EQ(result.timeline.events.size(), 1u);
    const auto camera = result.timeline.events[0].rect();
    ASSERT_TRUE(camera);
    const double sx = 1920.0 / 1080, sy = 1080.0 / 1920;
    expectNear(*camera, Rect(37.8 * sx, 37.8 * sy, 1004.4 * sx, 576 * sy));
    const double fittedHeight = 1004.4 * 9 / 16;
    const double fittedY = 651.6 + (1230.6 - fittedHeight) / 2;
    ASSERT_TRUE(span.screenRect);
    expectNear(*span.screenRect, Rect(37.8 * sx, fittedY * sy, 1004.4 * sx, fittedHeight * sy));
    EXPECT_EQ(result.timeline.style, ZoomCanvasReflow::rectanglePanelStyle(input.timeline.style));
    EXPECT_EQ(span.panelStyle, result.timeline.style);
}

TEST(CanvasReflow, StackHeightAndPositionFollowTheRequest) {
    struct Case {
        std::optional<double> fraction;
        std::optional<StackPosition> position;
        Rect camera;
    } cases[] = {
        {std::nullopt, StackPosition::bottom, Rect(37.8, 1920 - 37.8 - 576, 1004.4, 576)},
        {0.2, std::nullopt, Rect(37.8, 37.8, 1004.4, 480)},
        {0.7, std::nullopt, Rect(37.8, 37.8, 1004.4, 960)},
        {0.4, StackPosition::top, Rect(37.8, 37.8, 1004.4, 768)},
    };
    for (const auto& c : cases) {
        auto input = tallCanvas();
        input.stackFraction = c.fraction;
        input.stackPosition = c.position;
        const auto result = ZoomCanvasReflow::canvasReflow(input);
        ASSERT_EQ(result.timeline.events.size(), 1u);
        expectNear(*result.timeline.events[0].rect(), c.camera);
    }
}

TEST(CanvasReflow, AlignedStackSharesWidthAndLeftEdgeAndIsCentred) {
    auto input = tallCanvas();
    input.masterRect = Rect(0, 0, 1080, 1080);  // square master on a tall canvas: room above and below
    input.renderSize = Size{1080, 1920};
    input.buildPolicy = policyWith({ZoomRenderBuildPolicy::alignedCanvasStackEnabled});
    const auto result = ZoomCanvasReflow::canvasReflow(input);
    const Rect camera = *result.timeline.events.at(0).rect();
    const Rect screen = *result.screenLayout.spans().at(0).screenRect;
    const double toCanvas = 1920.0 / 1080;  // master y to canvas y
    EXPECT_NEAR(camera.minX(), screen.minX(), 1e-9);
    EXPECT_NEAR(camera.width(), screen.width(), 1e-9);
    const double top = camera.minY() * toCanvas, bottom = screen.maxY() * toCanvas;
    EXPECT_NEAR(top, 1920 - bottom, 1e-6);  // the pair sits in the middle of the canvas
    EXPECT_NEAR(top, 150.9, 1e-6);
}

TEST(CanvasReflow, NoRoomForTheScreenGivesTheCameraTheCanvas) {
    auto input = tallCanvas();
    input.renderSize = Size{1080, 100};
    input.masterRect = Rect(0, 0, 1080, 100);
    input.stackFraction = 0.5;
    input.timeline.layoutPaddingFraction = 0.08;  // gap 86.4: three gaps and the stack exceed the height
    const auto result = ZoomCanvasReflow::canvasReflow(input);
    EXPECT_EQ(result.timeline.events.at(0).rect(), Rect(0, 0, 1080, 100));
    EXPECT_FALSE(result.screenLayout.spans().at(0).screenRect);
    EXPECT_EQ(result.timeline.style, ZoomCanvasReflow::fullCameraStyle(input.timeline.style));
}

TEST(CanvasReflow, PlainPathWithAWholeHiddenScene) {
    auto input = tallCanvas();
    input.timeline.scenes =
        std::vector<ZoomCameraScene>{ZoomCameraScene("h", 0, 10, CameraSceneLayout::plain(Kind::hidden))};
    input.timeline.events = {ZoomCameraEvent::mirror(3, true),
                             ZoomCameraEvent::geometry(1, Rect(0, 0, 50, 50))};
    input.timeline.layoutFollowsZoom = true;
    const auto result = ZoomCanvasReflow::canvasReflow(input);
    ASSERT_EQ(result.timeline.events.size(), 2u);
    EXPECT_EQ(result.timeline.events[0], ZoomCameraEvent::hidden(0));
    EXPECT_EQ(result.timeline.events[1], ZoomCameraEvent::mirror(3, true));
    const auto& span = result.screenLayout.spans().at(0);
    EXPECT_FALSE(span.panelStyle);
    // The canvas inset by the gap, with the master's own shape fitted into it.
    expectNear(*span.screenRect, Rect(37.8, 67.2, 1004.4, 1785.6));
    EXPECT_EQ(result.timeline.style, input.timeline.style);
    EXPECT_FALSE(result.timeline.scenes);
    EXPECT_FALSE(result.timeline.layoutFollowsZoom);
}

TEST(CanvasReflow, UnifiedPaddingWithoutTrackPaddingRemovesGapsButKeepsTheSplitGutter) {
    ZoomCameraTimeline track;
    EXPECT_EQ(
        ZoomCanvasReflow::gapFraction(track, policyWith({ZoomRenderBuildPolicy::unifiedPaddingEnabled})), 0);
    track.layoutPadding = true;
    EXPECT_EQ(
        ZoomCanvasReflow::gapFraction(track, policyWith({ZoomRenderBuildPolicy::unifiedPaddingEnabled})),
        0.035);
    track.layoutPaddingFraction = 0.01;
    EXPECT_EQ(ZoomCanvasReflow::gapFraction(track, policyWith({})), 0.02);
    track.layoutPaddingFraction = 0.12;
    EXPECT_EQ(ZoomCanvasReflow::gapFraction(track, policyWith({})), 0.08);

    ZoomCanvasReflow::Input input;
    input.renderSize = Size{1920, 1080};
    input.masterRect = Rect(0, 0, 1920, 1080);
    input.durationSeconds = 4;
    input.exportCanvas = ZoomExportCanvas::wide169;
    input.landscapeLayoutPolicy = ZoomLandscapeLayoutPolicy::splitV1;
    input.buildPolicy =
        policyWith({ZoomRenderBuildPolicy::unifiedPaddingEnabled, ZoomRenderBuildPolicy::cameraScenesEnabled,
                    ZoomRenderBuildPolicy::canvasSceneCompilationEnabled});
    input.screenFill = true;
    input.timeline.scenes = std::vector<ZoomCameraScene>{
        ZoomCameraScene("a", 0, 2, CameraSceneLayout::split(CameraSceneSide::leading)),
        ZoomCameraScene("b", 2, 4, CameraSceneLayout::split2(CameraSceneSide::trailing))};
    const auto result = ZoomCanvasReflow::canvasReflow(input);
    ASSERT_EQ(result.screenLayout.spans().size(), 2u);
    // split, no inset: panel floor(1920 × 0.38) = 729 wide at the left edge, the screen beside it.
    EXPECT_EQ(result.timeline.events.at(0).rect(), Rect(0, 0, 729, 1080));
    EXPECT_EQ(result.screenLayout.spans()[0].screenRect, Rect(729, 0, 1191, 1080));
    // split2 keeps a gutter of round(0.02 × 1920) = 38.
    const double inner = 1920 - 3 * 38.0, c = std::floor(inner * 0.3);
    EXPECT_EQ(result.timeline.events.at(1).rect(), Rect(1920 - 38 - c, 38, c, 1080 - 76));
    EXPECT_EQ(result.screenLayout.spans()[1].screenRect, Rect(38, 38, inner - c, 1080 - 76));
}

TEST(CanvasReflow, ScenePathMarksTheCameraLeavingAndMovesToHidden) {
    auto input = tallCanvas();
    input.buildPolicy = policyWith(
        {ZoomRenderBuildPolicy::cameraScenesEnabled, ZoomRenderBuildPolicy::canvasSceneCompilationEnabled});
    input.geometryTimeOffset = 0.5;
    input.timeline.scenes =
        std::vector<ZoomCameraScene>{ZoomCameraScene("a", 0, 4, CameraSceneLayout::plain(Kind::cameraFull)),
                                     ZoomCameraScene("b", 4, 10, CameraSceneLayout::plain(Kind::hidden))};
    const auto result = ZoomCanvasReflow::canvasReflow(input);
    const auto& spans = result.screenLayout.spans();
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_TRUE(spans[0].cameraExitsAtEnd);
    EXPECT_FALSE(spans[0].cameraEntersAtStart);
    EXPECT_EQ(spans[0].panelStyle, ZoomCanvasReflow::fullCameraStyle(input.timeline.style));
    EXPECT_FALSE(spans[0].screenRect);
    EXPECT_FALSE(spans[1].panelStyle);
    EXPECT_FALSE(spans[1].cameraExitsAtEnd);
    ASSERT_EQ(result.timeline.events.size(), 2u);
    EXPECT_EQ(result.timeline.events[0].t, 0.5);
    EXPECT_EQ(result.timeline.events[0].rect(), Rect(0, 0, 1080, 1920));
    EXPECT_EQ(result.timeline.events[1].t, 4.5);
    EXPECT_TRUE(result.timeline.events[1].isHidden());
    EXPECT_EQ(result.timeline.style, ZoomCanvasReflow::fullCameraStyle(input.timeline.style));

    input.includeCameraEvents = false;
    input.timeline.events = {ZoomCameraEvent::mirror(1, true),
                             ZoomCameraEvent::geometry(2, Rect(0, 0, 9, 9))};
    EXPECT_EQ(ZoomCanvasReflow::canvasReflow(input).timeline.events,
              std::vector<ZoomCameraEvent>{ZoomCameraEvent::mirror(1, true)});
}

TEST(CanvasReflow, StackRunWinsTheTrackStyleOverCameraFull) {
    auto input = tallCanvas();
    input.buildPolicy = policyWith(
        {ZoomRenderBuildPolicy::cameraScenesEnabled, ZoomRenderBuildPolicy::canvasSceneCompilationEnabled});
    input.timeline.scenes =
        std::vector<ZoomCameraScene>{ZoomCameraScene("a", 0, 4, CameraSceneLayout::plain(Kind::cameraFull))};
    const auto result = ZoomCanvasReflow::canvasReflow(input);
    ASSERT_EQ(result.screenLayout.spans().size(), 2u);  // the tail is the stack
    EXPECT_EQ(result.timeline.style, ZoomCanvasReflow::rectanglePanelStyle(input.timeline.style));
    EXPECT_EQ(result.screenLayout.spans()[1].panelStyle,
              ZoomCanvasReflow::rectanglePanelStyle(input.timeline.style));
    EXPECT_FALSE(result.screenLayout.spans()[1].cameraEntersAtStart);
}

TEST(CanvasReflow, DegenerateCanvasHidesEverything) {
    for (const Size size : {Size{1, 1920}, Size{1080, 0.5}}) {
        auto input = tallCanvas();
        input.renderSize = size;
        const auto result = ZoomCanvasReflow::canvasReflow(input);
        EXPECT_FALSE(result.screenLayout.spans().at(0).screenRect);
        EXPECT_TRUE(result.timeline.events.at(0).isHidden());
    }
}

}  // namespace
}  // namespace doziv
