#include "Composition/ZoomCameraLayerInstruction.h"
#include "Composition/ZoomLayerTransformInstruction.h"
#include "Composition/ZoomScreenOnlyCanvasComposition.h"
#include "Composition/ZoomTransformOnlyComposition.h"

#include <gtest/gtest.h>

#include <limits>

namespace doziv {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

ZoomRenderBuildPolicy policyWith(std::initializer_list<ZoomRenderBuildPolicy::Switch> on) {
    std::array<bool, ZoomRenderBuildPolicy::switchCount> switches{};
    for (auto which : on) switches[which] = true;
    return ZoomRenderBuildPolicy(switches, ZoomRenderBuildPolicy::currentSceneMotionIdentity);
}

ZoomSegment segment(std::string id, double start, double end) {
    ZoomSegment s;
    s.id = std::move(id);
    s.start = start;
    s.end = end;
    return s;
}

TEST(ScreenOnlyCanvas, GapFractionFollowsPaddingSwitchesAndClamps) {
    const auto unified = policyWith({ZoomRenderBuildPolicy::unifiedPaddingEnabled});
    const auto aligned = policyWith({ZoomRenderBuildPolicy::alignedCanvasStackEnabled});
    const auto none = policyWith({});
    const auto style = [](std::optional<double> padding) {
        CompositorRenderStyle s;
        s.screenOnlyCanvasPaddingFraction = padding;
        return s;
    };
    const auto camera = [](std::optional<double> padding) {
        ZoomCameraTimeline t;
        t.layoutPaddingFraction = padding;
        return std::optional<ZoomCameraTimeline>(t);
    };
    struct Case {
        const char* name;
        CompositorRenderStyle style;
        std::optional<ZoomCameraTimeline> camera;
        ZoomRenderBuildPolicy policy;
        double expected;
    } cases[] = {
        {"style 0.5 under unified padding", style(0.5), std::nullopt, unified, 0.25},
        {"style 0.005 under unified padding", style(0.005), std::nullopt, unified, 0.01},
        {"style 0.1 under unified padding", style(0.1), std::nullopt, unified, 0.1},
        {"unified padding off", style(0.1), std::nullopt, none, 0.035},
        {"infinite style value", style(inf), std::nullopt, unified, 0.035},
        {"no style value", style(std::nullopt), std::nullopt, unified, 0.035},
        {"camera 0.1 under aligned stack", style(0.2), camera(0.1), aligned, 0.08},
        {"camera 0.01 under aligned stack", style(0.2), camera(0.01), aligned, 0.02},
        {"camera without padding", style(0.2), camera(std::nullopt), aligned, 0.035},
        {"camera NaN padding", style(0.2), camera(nan), aligned, 0.035},
        {"aligned stack off", style(0.2), camera(0.05), unified, 0.035},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ZoomScreenOnlyCanvasComposition::gapFraction(c.style, c.camera, c.policy),
                         c.expected)
            << c.name;
    }
}

TEST(ScreenOnlyCanvas, CardInsetUsesTheCanvasWidthOnEverySide) {
    // 1080 × 1920 canvas, gap 0.05: 54 pixels all round; the card filled by the screen.
    const Rect master(0, 0, 1080, 1920);
    EXPECT_EQ(ZoomScreenOnlyCanvasComposition::screenRect(master, Size{1080, 1920}, 0.05, true),
              Rect(54, 54, 972, 1812));
    // A 16:9 master fitted into that card, mapped back into master pixels (here the same scale).
    const auto fitted = ZoomScreenOnlyCanvasComposition::screenRect(master, Size{1080, 1920}, 0.05, false);
    ASSERT_TRUE(fitted);
    EXPECT_DOUBLE_EQ(fitted->width(), 972);
    EXPECT_DOUBLE_EQ(fitted->height(), 972 * 1920.0 / 1080.0);
    // Gap fractions beyond 0.25 are held at 0.25; a negative one is none.
    EXPECT_EQ(ZoomScreenOnlyCanvasComposition::screenRect(master, Size{1080, 1920}, 0.9, true),
              Rect(270, 270, 540, 1380));
    EXPECT_EQ(ZoomScreenOnlyCanvasComposition::screenRect(master, Size{1080, 1920}, -1, true),
              Rect(0, 0, 1080, 1920));
}

TEST(ScreenOnlyCanvas, MasterWithoutHeightIsPlacedAsSixteenByNine) {
    const auto rect =
        ZoomScreenOnlyCanvasComposition::screenRect(Rect(0, 0, 1000, 0), Size{1000, 1000}, 0, false);
    ASSERT_TRUE(rect);
    // The 16:9 card in canvas pixels is 1000 × 562.5; mapped into a master of no height it has none.
    EXPECT_DOUBLE_EQ(rect->width(), 1000);
    EXPECT_DOUBLE_EQ(rect->height(), 0);
}

TEST(ScreenOnlyCanvas, DegenerateCanvasGetsNoScreenRectangle) {
    EXPECT_EQ(ZoomScreenOnlyCanvasComposition::screenRect(Rect(0, 0, 100, 100), Size{1, 500}, 0.05, false),
              std::nullopt);
    EXPECT_EQ(ZoomScreenOnlyCanvasComposition::screenRect(Rect(0, 0, 100, 100), Size{500, 0.5}, 0.05, false),
              std::nullopt);
    // Still a composition: the span simply has no card.
    ZoomScreenOnlyCanvasComposition::Input input;
    input.masterRect = Rect(0, 0, 100, 100);
    input.renderSize = Size{0, 0};
    input.duration = MediaTime(600, 600);
    const auto composition = ZoomScreenOnlyCanvasComposition::build(input);
    const auto& f = static_cast<const ZoomCameraLayerInstruction&>(*composition.instructions.at(0)).fields();
    ASSERT_TRUE(f.screenLayout);
    EXPECT_FALSE(f.screenLayout->spans().at(0).screenRect);
}

TEST(ScreenOnlyCanvas, BuildsOneInstructionWithAHiddenCameraAndOneSpan) {
    ZoomScreenOnlyCanvasComposition::Input input;
    input.screenTrackID = 7;
    input.segments = {segment("late", 3, 4), segment("early", 1, 2)};
    input.masterRect = Rect(0, 0, 1920, 1080);
    input.renderSize = Size{1080, 1920};
    input.duration = MediaTime(240, 600);  // 0.4 s
    input.fps = 30;
    input.gapFraction = 0.05;
    input.buildPolicy = policyWith({ZoomRenderBuildPolicy::cinematicSceneTransitionsEnabled});
    const auto composition = ZoomScreenOnlyCanvasComposition::build(input);

    EXPECT_TRUE(composition.usesCameraLayerCompositor);
    EXPECT_FALSE(composition.hasAnimationTool);
    EXPECT_EQ(composition.renderSize, (Size{1080, 1920}));
    EXPECT_EQ(composition.frameDuration, MediaTime(1, 30));
    EXPECT_EQ(composition.colorPrimaries, ZoomVideoComposition::bt709);
    ASSERT_EQ(composition.instructions.size(), 1u);
    const auto* instruction =
        dynamic_cast<const ZoomCameraLayerInstruction*>(composition.instructions[0].get());
    ASSERT_NE(instruction, nullptr);
    const auto& f = instruction->fields();
    EXPECT_EQ(f.screenTrackID, 7);
    EXPECT_EQ(f.cameraTrackID, 0);
    EXPECT_EQ(instruction->requiredSourceTrackIDs(), std::vector<int32_t>{7});
    EXPECT_DOUBLE_EQ(instruction->end(), 0.4);
    ASSERT_EQ(f.segments.size(), 2u);
    EXPECT_EQ(f.segments[0].id, "early");
    EXPECT_EQ(f.cameraTimeline, ZoomScreenOnlyCanvasComposition::hiddenCameraTimeline());
    ASSERT_EQ(f.cameraTimeline.events.size(), 1u);
    EXPECT_TRUE(f.cameraTimeline.events[0].isHidden());
    EXPECT_EQ(f.cameraTimeline.style.shape, "circle");
    ASSERT_TRUE(f.screenLayout);
    ASSERT_EQ(f.screenLayout->spans().size(), 1u);
    EXPECT_EQ(f.screenLayout->spans()[0].end, 1);  // a 0.4 s video still gets a one-second span
    EXPECT_TRUE(f.screenLayout->cinematicTransitions());
    EXPECT_TRUE(f.screenLayout->spans()[0].screenRect);
    // The card stands away from the full master for the whole span: its window, run on by the
    // cinematic transition, is left alone by the bubble's occlusion handling.
    EXPECT_EQ(f.bubbleOcclusionExcludedWindows, (std::vector<std::pair<double, double>>{{0, 1.8}}));
    EXPECT_TRUE(f.bubbleCoveringWindows.empty());
    EXPECT_FALSE(f.sourceCropStage);
    EXPECT_EQ(f.contentDurationSeconds, 0);
}

TEST(TransformOnly, EmissionFramesCoverEachSegmentWithAFrameEitherSide) {
    using Runs = ZoomTransformOnlyComposition::FrameRuns;
    EXPECT_EQ(ZoomTransformOnlyComposition::transformEmissionFrames({segment("a", 1, 2)}, 300, 30),
              (Runs{{0, 0}, {29, 61}}));
    auto handoff = segment("b", 1, 2);
    ZoomTypingHandoff incoming;
    incoming.start = 0.5;
    incoming.end = 1.2;
    handoff.incomingTypingHandoff = incoming;
    EXPECT_EQ(ZoomTransformOnlyComposition::transformEmissionFrames({handoff}, 300, 30),
              (Runs{{0, 0}, {14, 61}}));
    EXPECT_EQ(ZoomTransformOnlyComposition::transformEmissionFrames({segment("c", 2, 2)}, 300, 30),
              (Runs{{0, 0}}));
    EXPECT_EQ(ZoomTransformOnlyComposition::transformEmissionFrames({segment("d", 9.9, 20)}, 300, 30),
              (Runs{{0, 0}, {296, 299}}));
    EXPECT_TRUE(ZoomTransformOnlyComposition::transformEmissionFrames({segment("a", 1, 2)}, 0, 30).empty());
    EXPECT_TRUE(ZoomTransformOnlyComposition::transformEmissionFrames({segment("a", 1, 2)}, 300, 0).empty());
    EXPECT_TRUE(
        ZoomTransformOnlyComposition::transformEmissionFrames({segment("a", 1, 2)}, 300, nan).empty());
    // Absurd times saturate instead of overflowing.
    EXPECT_EQ(ZoomTransformOnlyComposition::transformEmissionFrames({segment("e", 1, 1e300)}, 300, 30),
              (Runs{{0, 0}, {29, 299}}));
}

TEST(TransformOnly, SetsTransformsAroundSegmentsAndTheBaseAfterEachRun) {
    ZoomTransformOnlyComposition::Input input;
    input.trackID = 3;
    input.segments = {segment("a", 1, 2)};
    input.masterRect = Rect(0, 0, 1000, 500);
    input.outputSize = Size{1000, 500};
    input.duration = MediaTime(6000, 600);
    input.fps = 30;
    input.fps = 30;
    input.sourceCropOffset = Point{100, 50};
    const Rect zoomed(200, 100, 500, 250);
    input.zoomCrop = [&](double t, const std::vector<ZoomSegment>& segments) {
        EXPECT_EQ(segments.size(), 1u);
        return t >= 1 && t < 2 ? zoomed : Rect(0, 0, 1000, 500);
    };
    const auto composition = ZoomTransformOnlyComposition::build(input);
    EXPECT_FALSE(composition.usesCameraLayerCompositor);
    ASSERT_EQ(composition.instructions.size(), 1u);
    const auto* instruction =
        dynamic_cast<const ZoomLayerTransformInstruction*>(composition.instructions[0].get());
    ASSERT_NE(instruction, nullptr);
    EXPECT_EQ(instruction->trackID(), 3);
    const auto& steps = instruction->steps();
    // Frame 0, base at frame 1, frames 29 … 61, base at frame 62, base at the end.
    ASSERT_EQ(steps.size(), 1u + 1 + 33 + 1 + 1);
    const std::vector<int64_t> values = {steps[0].time.value,  steps[1].time.value,  steps[2].time.value,
                                         steps[34].time.value, steps[35].time.value, steps[36].time.value};
    EXPECT_EQ(values, (std::vector<int64_t>{0, 20, 580, 1220, 1240, 6000}));
    for (const auto& step : steps) EXPECT_EQ(step.time.timescale, 600);

    const auto base = ZoomTransformOnlyComposition::transformFor(Rect(100, 50, 1000, 500), Size{1000, 500},
                                                                 AffineTransform::identity());
    EXPECT_EQ(steps[1].transform, base);
    EXPECT_EQ(steps[35].transform, base);
    EXPECT_EQ(steps[36].transform, base);
    // Inside the zoom the crop is moved by the source crop's origin before it is fitted.
    const AffineTransform inZoom = instruction->transformAt(1.5);
    EXPECT_EQ(inZoom.apply(Point{300, 150}), (Point{0, 0}));
    EXPECT_EQ(inZoom.apply(Point{800, 400}), (Point{1000, 500}));
    EXPECT_EQ(instruction->transformAt(5), base);
}

TEST(TransformOnly, WithoutACropProviderTheZoomCropEvaluatorFramesTheZoom) {
    ZoomTransformOnlyComposition::Input input;
    auto zoom = segment("a", 1, 3);
    zoom.scale = 2;
    zoom.center = {500, 250};
    input.segments = {zoom};
    input.masterRect = Rect(0, 0, 1000, 500);
    input.outputSize = Size{1000, 500};
    input.duration = MediaTime(3000, 600);
    input.fps = 30;
    const auto composition = ZoomTransformOnlyComposition::build(input);
    const auto& instruction =
        static_cast<const ZoomLayerTransformInstruction&>(*composition.instructions.at(0));
    // Mid-zoom the master's centre stays put and the picture is twice as large.
    const AffineTransform inZoom = instruction.transformAt(2);
    const Point centre = inZoom.apply(Point{500, 250});
    EXPECT_NEAR(centre.x, 500, 1e-6);
    EXPECT_NEAR(centre.y, 250, 1e-6);
    EXPECT_NEAR(inZoom.a, 2, 1e-9);
    EXPECT_EQ(instruction.transformAt(0), AffineTransform::identity());
}

}  // namespace
}  // namespace doziv
