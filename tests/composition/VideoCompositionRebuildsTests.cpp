#include "Composition/ZoomCameraLayerInstruction.h"
#include "Composition/ZoomLayerTransformInstruction.h"
#include "Composition/ZoomVideoCompositionRebuilds.h"

#include <gtest/gtest.h>

namespace doziv {
// Stands in for the overlay renderer; the rebuild only hands it over.
class ZoomCaptionFrameRenderer {
public:
    explicit ZoomCaptionFrameRenderer(ZoomExportCanvas canvas) : canvas(canvas) {}
    ZoomExportCanvas canvas;
};

namespace {

using Switch = ZoomRenderBuildPolicy::Switch;
using Rebuilds = ZoomVideoCompositionRebuilds;

ZoomRenderBuildPolicy policyWith(std::initializer_list<Switch> on) {
    std::array<bool, ZoomRenderBuildPolicy::switchCount> switches{};
    for (auto which : on) switches[which] = true;
    return ZoomRenderBuildPolicy(switches, ZoomRenderBuildPolicy::currentSceneMotionIdentity);
}

const ZoomRenderBuildPolicy policy = policyWith(
    {Switch::canvasFramingEnabled, Switch::bubbleAutoHideEnabled, Switch::cameraSceneLayoutsEnabled});

ZoomCameraLayerInstruction::Fields cameraFields() {
    ZoomCameraLayerInstruction::Fields f;
    f.end = 12;
    f.screenTrackID = 1;
    f.cameraTrackID = 2;
    f.masterRect = Rect(0, 0, 1000, 500);
    f.outputSize = Size{1000, 500};
    f.buildPolicy = policy;
    f.contentDurationSeconds = 12;
    f.screenFillsCard = true;
    return f;
}

ZoomVideoComposition compositionOf(ZoomCameraLayerInstruction::Fields fields) {
    ZoomVideoComposition composition;
    composition.usesCameraLayerCompositor = true;
    composition.frameDuration = MediaTime(20, 600);
    composition.renderSize = fields.outputSize;
    composition.colorPrimaries = "other";
    composition.instructions.push_back(std::make_shared<const ZoomCameraLayerInstruction>(std::move(fields)));
    return composition;
}

const ZoomCameraLayerInstruction::Fields& fieldsOf(const ZoomVideoComposition& composition) {
    return static_cast<const ZoomCameraLayerInstruction&>(*composition.instructions.at(0)).fields();
}

// Every member with its own channel input, so the common guards can be checked once for all.
std::vector<std::pair<const char*, std::function<std::optional<ZoomVideoComposition>(
                                       const ZoomVideoComposition&, const ZoomRenderBuildPolicy&)>>>
members() {
    return {
        {"camera",
         [](const auto& c, const auto& p) {
             return Rebuilds::rebuildCameraLayerVideoComposition(c, ZoomCameraTimeline{}, std::nullopt,
                                                                 std::nullopt, {}, p);
         }},
        {"redactions",
         [](const auto& c, const auto& p) {
             return Rebuilds::rebuildRedactionsVideoComposition(c, {}, std::nullopt, p);
         }},
        {"captions",
         [](const auto& c, const auto& p) {
             return Rebuilds::rebuildCaptionsVideoComposition(c, std::nullopt, ZoomExportCanvas::original, p,
                                                              {});
         }},
        {"framing",
         [](const auto& c, const auto& p) {
             return Rebuilds::rebuildCanvasFramingVideoComposition(c, std::nullopt, p);
         }},
    };
}

TEST(VideoCompositionRebuilds, CommonGuardsRefuseWhatCannotBeEditedInPlace) {
    const auto good = compositionOf(cameraFields());
    auto two = good;
    two.instructions.push_back(two.instructions[0]);
    auto none = good;
    none.instructions.clear();
    auto animated = good;
    animated.hasAnimationTool = true;
    auto foreign = good;
    foreign.instructions[0] = std::make_shared<const ZoomLayerTransformInstruction>(
        0, 1, 1, std::vector<ZoomLayerTransformInstruction::Step>{});
    auto identity = policyWith(
        {Switch::canvasFramingEnabled, Switch::bubbleAutoHideEnabled, Switch::cameraSceneLayoutsEnabled});
    const ZoomRenderBuildPolicy otherIdentity(
        [] {
            std::array<bool, ZoomRenderBuildPolicy::switchCount> s{};
            s[Switch::canvasFramingEnabled] = s[Switch::bubbleAutoHideEnabled] =
                s[Switch::cameraSceneLayoutsEnabled] = true;
            return s;
        }(),
        "another-identity");
    const auto oneSwitchMore = policyWith({Switch::canvasFramingEnabled, Switch::bubbleAutoHideEnabled,
                                           Switch::cameraSceneLayoutsEnabled, Switch::headGapFillEnabled});
    for (const auto& [name, rebuild] : members()) {
        SCOPED_TRACE(name);
        const auto result = rebuild(good, identity);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->frameDuration, good.frameDuration);
        EXPECT_EQ(result->renderSize, good.renderSize);
        EXPECT_EQ(result->colorPrimaries, ZoomVideoComposition::bt709);
        EXPECT_TRUE(result->usesCameraLayerCompositor);
        EXPECT_EQ(fieldsOf(*result).end, 12);
        EXPECT_EQ(fieldsOf(*result).cameraTrackID, 2);
        EXPECT_TRUE(rebuild(*result, identity)) << "a rebuilt composition is accepted again";
        EXPECT_FALSE(rebuild(two, identity));
        EXPECT_FALSE(rebuild(none, identity));
        EXPECT_FALSE(rebuild(animated, identity));
        EXPECT_FALSE(rebuild(foreign, identity));
        EXPECT_FALSE(rebuild(good, otherIdentity));
        EXPECT_FALSE(rebuild(good, oneSwitchMore));
    }
}

TEST(VideoCompositionRebuilds, CameraRebuildRefusesScreenOnlyAndAnotherCanvas) {
    auto screenOnly = cameraFields();
    screenOnly.cameraTrackID = 0;
    EXPECT_FALSE(Rebuilds::rebuildCameraLayerVideoComposition(compositionOf(screenOnly), ZoomCameraTimeline{},
                                                              std::nullopt, std::nullopt, {}, policy));
    auto vertical = cameraFields();
    vertical.exportCanvas = ZoomExportCanvas::vertical;
    vertical.outputSize = Size{1080, 1920};
    const auto current = compositionOf(vertical);
    // Not told which canvas: refused instead of laying the camera out for the master's own shape.
    EXPECT_FALSE(Rebuilds::rebuildCameraLayerVideoComposition(current, ZoomCameraTimeline{}, std::nullopt,
                                                              std::nullopt, {}, policy));
    Rebuilds::CanvasContext canvas;
    canvas.exportCanvas = ZoomExportCanvas::vertical;
    canvas.stackPosition = ZoomCanvasLayoutPlanner::StackPosition::bottom;
    ZoomCameraTimeline camera;
    camera.events = {ZoomCameraEvent::geometry(0, Rect(10, 10, 100, 100))};
    const auto result = Rebuilds::rebuildCameraLayerVideoComposition(current, camera, std::nullopt,
                                                                     std::nullopt, canvas, policy);
    ASSERT_TRUE(result);
    const auto& f = fieldsOf(*result);
    // Laid out for the tall canvas: the stacked camera at the bottom, the screen card above it.
    ASSERT_TRUE(f.screenLayout);
    ASSERT_EQ(f.screenLayout->spans().size(), 1u);
    ASSERT_TRUE(f.screenLayout->spans()[0].screenRect);
    const auto cameraRect = f.cameraTimeline.events.at(0).rect();
    ASSERT_TRUE(cameraRect);
    EXPECT_GT(cameraRect->minY(), f.screenLayout->spans()[0].screenRect->maxY());
    EXPECT_FALSE(f.bubbleAutoHide);
}

TEST(VideoCompositionRebuilds, CameraRebuildOnTheOriginalCanvas) {
    auto fields = cameraFields();
    fields.sourceCropStage = ZoomSourceCropStage{Rect(100, 50, 600, 400), Rect(0, 0, 1000, 500)};
    fields.bubbleOcclusionExcludedWindows = {{1, 2}};
    const auto current = compositionOf(fields);
    ZoomCameraTimeline camera;
    camera.events = {ZoomCameraEvent::geometry(0, Rect(200, 100, 80, 80))};
    camera.layoutFollowsZoom = true;
    camera.zoomResponse = ZoomCameraZoomResponse::defaultResponse();
    camera.zoomOcclusionMode = "none";
    int followCalls = 0;
    Rebuilds::CameraSceneServices services;
    services.applyLayoutFollowsZoom = [&](const ZoomCameraSceneServices::FollowRequest& request) {
        ++followCalls;
        return ZoomCameraSceneServices::Followed{request.timeline, {}};
    };
    const ZoomScreenLayoutTimeline base(
        {ZoomScreenLayoutSpan{0, 12, Rect(100, 50, 400, 200), {}, false, false}}, false, {});
    const auto result = Rebuilds::rebuildCameraLayerVideoComposition(current, camera, base, std::nullopt, {},
                                                                     policy, services);
    ASSERT_TRUE(result);
    const auto& f = fieldsOf(*result);
    EXPECT_EQ(followCalls, 0);  // a zoom response with mode "none" does not follow
    EXPECT_EQ(f.cameraTimeline.events.at(0).rect(), Rect(100, 50, 80, 80));  // moved into the crop
    ASSERT_TRUE(f.screenLayout);
    EXPECT_EQ(f.screenLayout->spans().at(0).screenRect, Rect(0, 0, 400, 200));
    EXPECT_FALSE(f.bubbleAutoHide);  // mode "none"
    EXPECT_FALSE(f.bubbleOcclusionShrink);
    // The earlier exclusions are not carried over; the card's managed window, run on by the
    // transition, is.
    ASSERT_EQ(f.bubbleOcclusionExcludedWindows.size(), 1u);
    EXPECT_EQ(f.bubbleOcclusionExcludedWindows[0].first, 0);
    EXPECT_NEAR(f.bubbleOcclusionExcludedWindows[0].second, 12.35, 1e-12);

    camera.zoomResponse.reset();
    camera.zoomOcclusionMode.reset();
    const auto legacy = Rebuilds::rebuildCameraLayerVideoComposition(current, camera, std::nullopt,
                                                                     std::nullopt, {}, policy, services);
    ASSERT_TRUE(legacy);
    EXPECT_EQ(followCalls, 1);
    EXPECT_TRUE(fieldsOf(*legacy).bubbleAutoHide);  // a legacy track fades under auto-hide
    EXPECT_FALSE(fieldsOf(*legacy).screenLayout);
}

TEST(VideoCompositionRebuilds, MasksAreCroppedAndHighlightsKeptWhenNotGiven) {
    auto fields = cameraFields();
    fields.sourceCropStage = ZoomSourceCropStage{Rect(100, 100, 200, 200), Rect(0, 0, 1000, 500)};
    ZoomHighlightRegion kept;
    kept.id = "kept";
    kept.rect = {5, 5, 10, 10};
    fields.highlights = {kept};
    const auto current = compositionOf(fields);
    ZoomRedactionRegion redaction;
    redaction.rect = {150, 150, 20, 20};
    const auto without =
        Rebuilds::rebuildRedactionsVideoComposition(current, {redaction}, std::nullopt, policy);
    ASSERT_TRUE(without);
    EXPECT_EQ(fieldsOf(*without).redactions.at(0).rect, (ZoomPixelRect{50, 50, 20, 20}));
    EXPECT_EQ(fieldsOf(*without).highlights, fields.highlights);
    ZoomHighlightRegion given;
    given.rect = {120, 130, 10, 10};
    const auto with = Rebuilds::rebuildRedactionsVideoComposition(current, {}, std::vector{given}, policy);
    EXPECT_EQ(fieldsOf(*with).highlights.at(0).rect, (ZoomPixelRect{20, 30, 10, 10}));
    EXPECT_TRUE(fieldsOf(*with).redactions.empty());
}

TEST(VideoCompositionRebuilds, CaptionRendererIsMadeForTheNamedCanvas) {
    const auto current = compositionOf(cameraFields());
    ZoomCaptionTrack track;
    const auto factory = [](const std::optional<ZoomCaptionTrack>& captions, ZoomExportCanvas canvas) {
        return captions ? std::make_shared<const ZoomCaptionFrameRenderer>(canvas) : nullptr;
    };
    const auto result =
        Rebuilds::rebuildCaptionsVideoComposition(current, track, ZoomExportCanvas::square, policy, factory);
    ASSERT_TRUE(result && fieldsOf(*result).captionRenderer);
    EXPECT_EQ(fieldsOf(*result).captionRenderer->canvas, ZoomExportCanvas::square);
    const auto cleared = Rebuilds::rebuildCaptionsVideoComposition(*result, std::nullopt,
                                                                   ZoomExportCanvas::square, policy, factory);
    EXPECT_FALSE(fieldsOf(*cleared).captionRenderer);
}

TEST(VideoCompositionRebuilds, CanvasFramingNeedsAFilledCard) {
    auto fields = cameraFields();
    fields.screenFillsCard = false;
    EXPECT_FALSE(Rebuilds::rebuildCanvasFramingVideoComposition(compositionOf(fields), std::nullopt, policy));
    ZoomCanvasFraming framing;
    framing.scale = 2;
    const auto result =
        Rebuilds::rebuildCanvasFramingVideoComposition(compositionOf(cameraFields()), framing, policy);
    ASSERT_TRUE(result);
    EXPECT_EQ(fieldsOf(*result).canvasFraming, framing);
    const auto cleared = Rebuilds::rebuildCanvasFramingVideoComposition(*result, std::nullopt, policy);
    EXPECT_FALSE(fieldsOf(*cleared).canvasFraming);
}

}  // namespace
}  // namespace doziv
