#include "Composition/ZoomCameraLayerInstruction.h"
#include "Composition/ZoomLayerTransformInstruction.h"
#include "Composition/ZoomRenderSegments.h"

#include <gtest/gtest.h>

#include <limits>

namespace doziv {
namespace {

ZoomSegment segment(std::string id, double start, double end) {
    ZoomSegment s;
    s.id = std::move(id);
    s.start = start;
    s.end = end;
    return s;
}

using Spans = std::vector<std::pair<double, double>>;

Spans spans(const std::vector<ZoomSegment>& segments) {
    Spans result;
    for (const auto& s : segments) result.emplace_back(s.start, s.end);
    return result;
}

ZoomRenderBuildPolicy policyWith(std::initializer_list<ZoomRenderBuildPolicy::Switch> on) {
    std::array<bool, ZoomRenderBuildPolicy::switchCount> switches{};
    for (auto which : on) switches[which] = true;
    return ZoomRenderBuildPolicy(switches, ZoomRenderBuildPolicy::currentSceneMotionIdentity);
}

TEST(RenderSegments, VisibleCopiesNeverOverlap) {
    auto disabled = segment("d", 2, 6);
    disabled.enabled = false;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<ZoomSegment> input;
        Spans expected;
    } cases[] = {
        {"overlap is trimmed", {segment("a", 0, 4), segment("b", 2, 6)}, {{0, 4}, {4, 6}}},
        {"covered segment is left out", {segment("a", 0, 6), segment("b", 2, 4)}, {{0, 6}}},
        {"touching segments stay", {segment("a", 0, 4), segment("b", 4, 6)}, {{0, 4}, {4, 6}}},
        {"a disabled segment leaves the list as it is", {segment("a", 0, 4), disabled}, {{0, 4}, {2, 6}}},
        {"unsorted lists stay as they are", {segment("a", 2, 6), segment("b", 0, 4)}, {{2, 6}, {0, 4}}},
        {"NaN times leave the list as it is", {segment("a", 0, 4), segment("b", nan, 6)}, {{0, 4}, {nan, 6}}},
        {"one segment", {segment("a", 3, 1)}, {{3, 1}}},
    };
    for (const auto& c : cases) {
        const auto result = ZoomRenderSegments::preparedVisibleRenderCopies(c.input);
        ASSERT_EQ(result.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < result.size(); ++i) {
            if (std::isnan(c.expected[i].first))
                EXPECT_TRUE(std::isnan(result[i].start)) << c.name;
            else
                EXPECT_EQ(result[i].start, c.expected[i].first) << c.name;
            EXPECT_EQ(result[i].end, c.expected[i].second) << c.name;
        }
    }
    const auto trimmed =
        ZoomRenderSegments::preparedVisibleRenderCopies({segment("a", 0, 4), segment("b", 2, 6)});
    EXPECT_EQ(trimmed[1].id, "b");
}

TEST(RenderSegments, ReducedMotionWinsOverRefinementAndLeadFactorIsClamped) {
    int reduced = 0, refined = 0;
    double lead = -1;
    ZoomRenderSegments::Services services;
    services.reducedMotionCopies = [&](const std::vector<ZoomSegment>& s, const Rect&) {
        ++reduced;
        return s;
    };
    services.refinedSegments = [&](const std::vector<ZoomSegment>& s, const Rect&,
                                   const ZoomRenderSegments::FollowRefinement& r) {
        ++refined;
        lead = r.leadFactor;
        EXPECT_EQ(r.sampleRate, 30);
        EXPECT_TRUE(r.easesAbruptSpeedChanges);
        return s;
    };
    const std::vector<ZoomSegment> input{segment("a", 0, 4), segment("b", 2, 6)};
    const auto result =
        ZoomRenderSegments::renderSegments(input, Rect(0, 0, 100, 100), true, true, 0.5, services);
    EXPECT_EQ(spans(result), (Spans{{0, 4}, {4, 6}}));
    EXPECT_EQ(reduced, 1);
    EXPECT_EQ(refined, 0);
    ZoomRenderSegments::renderSegments(input, Rect(0, 0, 100, 100), false, false, 0.5, services);
    EXPECT_EQ(refined, 0);
    ZoomRenderSegments::renderSegments(input, Rect(0, 0, 100, 100), false, true, 1.7, services);
    EXPECT_EQ(lead, 1);
    EXPECT_EQ(ZoomRenderSegments::clampedLeadFactor(-0.2), 0);
    EXPECT_EQ(ZoomRenderSegments::clampedLeadFactor(std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_EQ(ZoomRenderSegments::clampedLeadFactor(0.4), 0.4);
}

TEST(RenderSegments, PointerGuideFollowsRecordedSwitchesThenTheLiveSetting) {
    int guided = 0;
    const ZoomRenderSegments::PointerGuide guide = [&](const ZoomTimelineInfo& t, const auto&, const Rect&) {
        ++guided;
        auto copy = t;
        copy.epoch = "guided";
        return copy;
    };
    ZoomTimelineInfo recordedOff;
    recordedOff.pointerRenderSwitches = ZoomPointerRenderSwitches{true, true, false};
    EXPECT_EQ(
        ZoomRenderSegments::overlayTimelineApplyingPointerGuide(recordedOff, {}, Rect(), true, guide)->epoch,
        recordedOff.epoch);
    ZoomTimelineInfo unrecorded;
    EXPECT_EQ(
        ZoomRenderSegments::overlayTimelineApplyingPointerGuide(unrecorded, {}, Rect(), true, guide)->epoch,
        "guided");
    EXPECT_EQ(
        ZoomRenderSegments::overlayTimelineApplyingPointerGuide(unrecorded, {}, Rect(), false, guide)->epoch,
        unrecorded.epoch);
    EXPECT_FALSE(
        ZoomRenderSegments::overlayTimelineApplyingPointerGuide(std::nullopt, {}, Rect(), true, guide));
    EXPECT_EQ(guided, 1);
}

TEST(RenderSegments, PlainTimelinesAreDroppedFromDesignedOutput) {
    const ZoomTimelineInfo plain;
    ZoomTimelineInfo highlighted;
    highlighted.overlayStyle = ZoomOverlayStyle{};
    highlighted.overlayStyle->highlightStyle = "ring";
    ZoomTimelineInfo perEvent;
    perEvent.events.push_back(ZoomTimelineEvent::make(1, ZoomTimelineEvent::EventType::cursorSample, 1, 1));
    perEvent.events.back().cursorVisible = false;
    const auto off = policyWith({});
    const auto on = policyWith({ZoomRenderBuildPolicy::overlaysWithDesignEnabled});
    EXPECT_FALSE(ZoomRenderSegments::resolvedOverlayTimeline(plain, false, ZoomExportCanvas::vertical, off));
    EXPECT_FALSE(ZoomRenderSegments::resolvedOverlayTimeline(plain, true, ZoomExportCanvas::original, off));
    EXPECT_TRUE(ZoomRenderSegments::resolvedOverlayTimeline(plain, false, ZoomExportCanvas::original, off));
    EXPECT_TRUE(ZoomRenderSegments::resolvedOverlayTimeline(plain, false, ZoomExportCanvas::vertical, on));
    EXPECT_TRUE(
        ZoomRenderSegments::resolvedOverlayTimeline(highlighted, true, ZoomExportCanvas::square, off));
    EXPECT_TRUE(ZoomRenderSegments::resolvedOverlayTimeline(perEvent, true, ZoomExportCanvas::square, off));
    EXPECT_FALSE(
        ZoomRenderSegments::resolvedOverlayTimeline(std::nullopt, false, ZoomExportCanvas::original, on));
}

TEST(RenderSegments, SelfContainedMeansOnlyCameraLayerInstructionsAndNoAnimationTool) {
    ZoomVideoComposition composition;
    composition.usesCameraLayerCompositor = true;
    EXPECT_FALSE(ZoomRenderSegments::isSelfContainedInstructionComposition(composition));  // no instructions
    composition.instructions.push_back(
        std::make_shared<const ZoomCameraLayerInstruction>(ZoomCameraLayerInstruction::Fields{}));
    EXPECT_TRUE(ZoomRenderSegments::isSelfContainedInstructionComposition(composition));
    composition.hasAnimationTool = true;
    EXPECT_FALSE(ZoomRenderSegments::isSelfContainedInstructionComposition(composition));
    composition.hasAnimationTool = false;
    composition.instructions.push_back(std::make_shared<const ZoomLayerTransformInstruction>(
        0, 1, 1, std::vector<ZoomLayerTransformInstruction::Step>{}));
    EXPECT_FALSE(ZoomRenderSegments::isSelfContainedInstructionComposition(composition));
    composition.instructions.pop_back();
    composition.usesCameraLayerCompositor = false;
    EXPECT_FALSE(ZoomRenderSegments::isSelfContainedInstructionComposition(composition));
}

}  // namespace
}  // namespace doziv
