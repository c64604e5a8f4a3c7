#include "Composition/ZoomCanvasFramingGeometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace doziv {
namespace {

using Kind = CameraSceneLayout::Kind;
using Switch = ZoomRenderBuildPolicy::Switch;

ZoomRenderBuildPolicy policyWith(std::initializer_list<Switch> on) {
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

ZoomCanvasFramingGeometry::Input tall() {
    ZoomCanvasFramingGeometry::Input input;
    input.canvasSize = Size{1080, 1920};
    input.masterRect = Rect(0, 0, 1920, 1080);
    input.durationSeconds = 10;
    return input;
}

std::optional<Rect> card(const ZoomCanvasFramingGeometry::Input& input) {
    const auto geometry = ZoomCanvasFramingGeometry::canvasFramingGeometry(input);
    if (!geometry) return std::nullopt;
    return geometry->cardRectInCanvas;
}

TEST(CanvasFramingGeometry, DegenerateSizesGiveNoGeometry) {
    auto input = tall();
    input.canvasSize = Size{1, 1920};
    EXPECT_FALSE(card(input));
    input = tall();
    input.masterRect = Rect(0, 0, 1920, 1);
    EXPECT_FALSE(card(input));
    // A margin taken from the width of a wide, low canvas leaves no card at all.
    input = tall();
    input.canvasSize = Size{1000, 100};
    input.style.screenOnlyCanvasPaddingFraction = 0.25;
    input.buildPolicy = policyWith({Switch::unifiedPaddingEnabled});
    EXPECT_FALSE(card(input));
}

TEST(CanvasFramingGeometry, ScreenOnlyCardIsTheInsetCanvas) {
    const auto geometry = ZoomCanvasFramingGeometry::canvasFramingGeometry(tall());
    ASSERT_TRUE(geometry);
    expectNear(geometry->cardRectInCanvas, Rect(37.8, 37.8, 1004.4, 1844.4));
    // The plain cover crop of the master for the card's aspect: full height, centred.
    const double width = 1080 * 1004.4 / 1844.4;
    expectNear(geometry->cropRectInMaster, Rect((1920 - width) / 2, 0, width, 1080));
}

TEST(CanvasFramingGeometry, StackedCardBesideTheCameraBand) {
    auto input = tall();
    input.cameraTimeline = ZoomCameraTimeline{};
    input.buildPolicy = policyWith({ZoomRenderBuildPolicy::alignedCanvasStackEnabled});
    expectNear(*card(input), Rect(37.8, 651.6, 1004.4, 1230.6));
    input.stackPosition = ZoomCanvasLayoutPlanner::StackPosition::bottom;
    expectNear(*card(input), Rect(37.8, 37.8, 1004.4, 1230.6));

    struct Case {
        std::optional<double> fraction;
        double band;
    } fractions[] = {{0.6, 960}, {0.1, 480}, {std::nullopt, 576}};
    for (const auto& c : fractions) {
        input.stackPosition.reset();
        input.stackFraction = c.fraction;
        EXPECT_NEAR(card(input)->minY(), 37.8 + c.band + 37.8, 1e-9);
    }
}

TEST(CanvasFramingGeometry, CameraPaddingClampsOrVanishesUnderUnifiedPadding) {
    auto input = tall();
    input.cameraTimeline = ZoomCameraTimeline{};
    input.buildPolicy = policyWith({ZoomRenderBuildPolicy::alignedCanvasStackEnabled});
    input.cameraTimeline->layoutPaddingFraction = 0.01;
    EXPECT_NEAR(card(input)->minX(), 0.02 * 1080, 1e-9);
    input.cameraTimeline->layoutPaddingFraction = 0.12;
    EXPECT_NEAR(card(input)->minX(), 0.08 * 1080, 1e-9);
    input.buildPolicy = policyWith({ZoomRenderBuildPolicy::unifiedPaddingEnabled});
    input.cameraTimeline->layoutPaddingFraction.reset();
    EXPECT_EQ(card(input), Rect(0, 576, 1080, 1920 - 576));
}

TEST(CanvasFramingGeometry, WholeRecordingLayoutDecidesTheCamera) {
    auto input = tall();
    input.buildPolicy = policyWith({ZoomRenderBuildPolicy::alignedCanvasStackEnabled});
    const auto withScene = [&](double end, Kind kind) {
        ZoomCameraTimeline timeline;
        timeline.scenes =
            std::vector<ZoomCameraScene>{ZoomCameraScene("s", 0, end, CameraSceneLayout::plain(kind))};
        input.cameraTimeline = timeline;
        return card(input);
    };
    EXPECT_FALSE(withScene(10, Kind::cameraFull));
    expectNear(*withScene(10, Kind::hidden), Rect(37.8, 37.8, 1004.4, 1844.4));
    expectNear(*withScene(9, Kind::cameraFull), Rect(37.8, 651.6, 1004.4, 1230.6));  // the events decide

    ZoomCameraTimeline events;
    events.events = {ZoomCameraEvent::hidden(0), ZoomCameraEvent::hidden(2)};
    input.cameraTimeline = events;
    expectNear(*card(input), Rect(37.8, 37.8, 1004.4, 1844.4));
    events.events = {ZoomCameraEvent::geometry(0, Rect(0, 0, 1843.2, 1036.8))};
    input.cameraTimeline = events;
    EXPECT_FALSE(card(input));
    events.events.push_back(ZoomCameraEvent::geometry(1, Rect(0, 0, 1843.2, 1036.8)));
    input.cameraTimeline = events;
    EXPECT_TRUE(card(input));
}

TEST(CanvasFramingGeometry, FollowFramingIsFrozenAtThePreviewTime) {
    auto input = tall();
    input.canvasSize = Size{1920, 1080};  // the card has the master's aspect
    input.buildPolicy = policyWith(
        {ZoomRenderBuildPolicy::canvasFramingEnabled, ZoomRenderBuildPolicy::canvasAutoFollowEnabled});
    ZoomCanvasFraming framing;
    framing.scale = 2;
    framing.mode = "follow";
    framing.followKeyframes = std::vector<ZoomPathKeyframe>{{0, 480, 270}, {4, 1440, 810}};
    input.framing = framing;
    double askedAt = -1;
    input.followPlanner = [&](double t, const std::vector<ZoomPathKeyframe>&,
                              bool) -> std::optional<ZoomPoint> {
        askedAt = t;
        return ZoomPoint{480, 270};
    };
    input.previewMasterTime = 1.5;
    const auto frozen = ZoomCanvasFramingGeometry::canvasFramingGeometry(input);
    ASSERT_TRUE(frozen);
    EXPECT_EQ(askedAt, 1.5);
    ZoomCanvasFraming fixed;
    fixed.scale = 2;
    fixed.centerX = 0.25;
    fixed.centerY = 0.25;
    const double aspect = frozen->cardRectInCanvas.width() / frozen->cardRectInCanvas.height();
    EXPECT_EQ(frozen->cropRectInMaster,
              ZoomCanvasFramingGeometry::coverCrop(input.masterRect, aspect, input.masterRect, fixed));

    // Without a preview time, outside the reflow branch, the follow framing goes to the crop as it is.
    askedAt = -1;
    input.previewMasterTime.reset();
    const auto unfrozen = ZoomCanvasFramingGeometry::canvasFramingGeometry(input);
    EXPECT_EQ(askedAt, -1);
    EXPECT_EQ(unfrozen->cropRectInMaster,
              ZoomCanvasFramingGeometry::coverCrop(input.masterRect, aspect, input.masterRect, framing));
}

TEST(CanvasFramingGeometry, ResolvingTheFraming) {
    ZoomCanvasFraming follow;
    follow.mode = "follow";
    follow.followKeyframes = std::vector<ZoomPathKeyframe>{{0, 1, 1}, {1, 2, 2}};
    const auto on = policyWith({ZoomRenderBuildPolicy::canvasFramingEnabled});
    EXPECT_FALSE(
        ZoomCanvasFramingGeometry::resolvedCanvasFraming(follow, on));  // default once the path is gone
    EXPECT_EQ(ZoomCanvasFramingGeometry::resolvedCanvasFraming(
                  follow, policyWith({Switch::canvasFramingEnabled, Switch::canvasAutoFollowEnabled})),
              follow);
    ZoomCanvasFraming zoomed;
    zoomed.scale = 9;
    zoomed.centerX = -1;
    ZoomCanvasFraming expected;
    expected.scale = 3;
    expected.centerX = 0;
    EXPECT_EQ(ZoomCanvasFramingGeometry::resolvedCanvasFraming(zoomed, on), expected);
    EXPECT_FALSE(ZoomCanvasFramingGeometry::resolvedCanvasFraming(zoomed, policyWith({})));
    zoomed.scale = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(ZoomCanvasFramingGeometry::resolvedCanvasFraming(zoomed, on));
}

TEST(CanvasFramingGeometry, CoverCropZoomsAroundTheFramingCentreAndStaysInside) {
    const Rect master(0, 0, 1920, 1080);
    // No framing: the largest 1:1 rectangle centred in the master.
    EXPECT_EQ(ZoomCanvasFramingGeometry::coverCrop(master, 1, master, std::nullopt),
              Rect(420, 0, 1080, 1080));
    ZoomCanvasFraming framing;
    framing.scale = 2;
    framing.centerX = 0.75;
    EXPECT_EQ(ZoomCanvasFramingGeometry::coverCrop(master, 1, master, framing), Rect(1170, 270, 540, 540));
    framing.centerX = 1;  // pushed past the right edge: moved back inside
    EXPECT_EQ(ZoomCanvasFramingGeometry::coverCrop(master, 1, master, framing), Rect(1380, 270, 540, 540));
    // Degenerate asks return the zoom crop unchanged.
    EXPECT_EQ(ZoomCanvasFramingGeometry::coverCrop(master, 0, master, framing), master);
    EXPECT_EQ(ZoomCanvasFramingGeometry::coverCrop(Rect(5, 5, 1, 100), 1, master, framing),
              Rect(5, 5, 1, 100));
}

TEST(CanvasFramingGeometry, LandscapeReflowClampsTheTime) {
    auto input = tall();
    input.canvasSize = Size{1920, 1080};
    input.exportCanvas = ZoomExportCanvas::wide169;
    input.landscapeLayoutPolicy = ZoomLandscapeLayoutPolicy::splitV1;
    input.buildPolicy = policyWith({Switch::cameraScenesEnabled, Switch::canvasSceneCompilationEnabled});
    ZoomCameraTimeline timeline;
    timeline.scenes = std::vector<ZoomCameraScene>{
        ZoomCameraScene("a", 0, 5, CameraSceneLayout::plain(Kind::cameraFull)),
        ZoomCameraScene("b", 5, 10, CameraSceneLayout::split(CameraSceneSide::leading))};
    input.cameraTimeline = timeline;
    input.at = 50;  // evaluated just before the end: the split
    const auto late = card(input);
    ASSERT_TRUE(late);
    EXPECT_GT(late->minX(), 0);
    input.at = -3;  // evaluated at 0: the camera fills the canvas
    EXPECT_FALSE(card(input));
}

}  // namespace
}  // namespace doziv
