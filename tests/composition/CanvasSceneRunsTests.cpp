#include "Composition/ZoomCanvasSceneRuns.h"

#include <gtest/gtest.h>

#include <limits>

namespace doziv {
namespace {

using Kind = CameraSceneLayout::Kind;
const ZoomLandscapeLayoutPolicy splitV1 = ZoomLandscapeLayoutPolicy::splitV1;
const ZoomLandscapeLayoutPolicy splitStageV1 = ZoomLandscapeLayoutPolicy::splitStageV1;

ZoomCameraScene scene(std::string id, double start, double end, CameraSceneLayout layout,
                      std::optional<double> splitFraction = std::nullopt) {
    return ZoomCameraScene(std::move(id), start, end, std::move(layout), std::nullopt, std::nullopt,
                           splitFraction);
}

struct Span {
    double start, end;
    std::string intent;
    friend bool operator==(const Span&, const Span&) = default;
};

std::vector<Span> spans(const std::vector<CanvasSceneRun>& runs) {
    std::vector<Span> result;
    for (const auto& run : runs) result.push_back({run.start, run.end, run.intent.rawValue()});
    return result;
}

std::ostream& operator<<(std::ostream& out, const Span& span) {
    return out << "(" << span.start << "–" << span.end << " " << span.intent << ")";
}

TEST(CanvasSceneRuns, CutsJoinsAndFillsRuns) {
    const auto split = CameraSceneLayout::split(CameraSceneSide::leading);
    const auto corner = CameraSceneLayout::corner(CameraSceneCorner::bottomTrailing);
    const auto stage = CameraSceneLayout::plain(Kind::stage);
    const auto full = CameraSceneLayout::plain(Kind::cameraFull);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<ZoomCameraScene> scenes;
        double duration;
        ZoomExportCanvas canvas;
        std::optional<ZoomLandscapeLayoutPolicy> policy;
        std::vector<Span> expected;
    } cases[] = {
        {"no scenes", {}, 10, ZoomExportCanvas::vertical, std::nullopt, {{0, 10, "asRecorded"}}},
        {"short video ends at 1 s",
         {},
         0.4,
         ZoomExportCanvas::vertical,
         std::nullopt,
         {{0, 1, "asRecorded"}}},
        {"two equal splits join",
         {scene("a", 0, 5, split), scene("b", 5, 10, split)},
         10,
         ZoomExportCanvas::wide169,
         splitV1,
         {{0, 10, "split:leading"}}},
        {"corner on a tall canvas reduces to one plain run",
         {scene("a", 2, 4, corner)},
         6,
         ZoomExportCanvas::vertical,
         splitV1,
         {{0, 6, "asRecorded"}}},
        {"overlap is cut at the earlier scene's end",
         {scene("a", 0, 6, full), scene("b", 4, 8, CameraSceneLayout::plain(Kind::hidden))},
         10,
         ZoomExportCanvas::vertical,
         std::nullopt,
         {{0, 6, "cameraFull"}, {6, 8, "hidden"}, {8, 10, "asRecorded"}}},
        {"a scene inside another yields nothing",
         {scene("a", 0, 6, full), scene("b", 1, 3, CameraSceneLayout::plain(Kind::hidden))},
         6,
         ZoomExportCanvas::vertical,
         std::nullopt,
         {{0, 6, "cameraFull"}}},
        {"equal starts: the first stored wins",
         {scene("a", 0, 4, CameraSceneLayout::plain(Kind::hidden)), scene("b", 0, 6, full)},
         6,
         ZoomExportCanvas::vertical,
         std::nullopt,
         {{0, 4, "hidden"}, {4, 6, "cameraFull"}}},
        {"stage under split-v1 becomes the stack",
         {scene("a", 0, 5, stage)},
         5,
         ZoomExportCanvas::wide169,
         splitV1,
         {{0, 5, "asRecorded"}}},
        {"stage under split-stage-v1 stays",
         {scene("a", 0, 5, stage)},
         5,
         ZoomExportCanvas::wide169,
         splitStageV1,
         {{0, 5, "stage"}}},
        {"split on a tall canvas becomes the stack",
         {scene("a", 0, 5, split)},
         5,
         ZoomExportCanvas::vertical,
         splitStageV1,
         {{0, 5, "asRecorded"}}},
        {"scene past the end is cut to it",
         {scene("a", 3, 50, full)},
         5,
         ZoomExportCanvas::vertical,
         std::nullopt,
         {{0, 3, "asRecorded"}, {3, 5, "cameraFull"}}},
        {"NaN times make an empty scene",
         {scene("a", nan, nan, full)},
         5,
         ZoomExportCanvas::vertical,
         std::nullopt,
         {{0, 5, "asRecorded"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spans(ZoomCanvasSceneRuns::canvasSceneRuns(c.scenes, c.duration, c.canvas, c.policy,
                                                             std::nullopt, std::nullopt)),
                  c.expected)
            << c.name;
    }
}

TEST(CanvasSceneRuns, CropRunIsNotPlainSoTheTailIsANewRun) {
    ZoomCameraStyle override;
    override.cropScale = 1.5;
    override.cropOffsetX = 0.1;
    const ZoomCameraScene cropped("a", 2, 4, CameraSceneLayout::corner(CameraSceneCorner::topLeading),
                                  std::nullopt, override);
    const auto runs = ZoomCanvasSceneRuns::canvasSceneRuns({cropped}, 6, ZoomExportCanvas::vertical,
                                                           std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(spans(runs),
              (std::vector<Span>{{0, 2, "asRecorded"}, {2, 4, "asRecorded"}, {4, 6, "asRecorded"}}));
    ASSERT_TRUE(runs[1].crop);
    EXPECT_EQ(*runs[1].crop, (CanvasCameraCrop{1.5, 0.1, std::nullopt}));
    EXPECT_FALSE(runs[0].crop);
    EXPECT_FALSE(runs[2].crop);
}

TEST(CanvasSceneRuns, SplitFractionComesFromSceneThenTrackThenDefault) {
    const auto runFraction = [](const CameraSceneLayout& layout, std::optional<double> sceneFraction,
                                std::optional<double> trackFraction) {
        const auto runs = ZoomCanvasSceneRuns::canvasSceneRuns({scene("a", 0, 5, layout, sceneFraction)}, 5,
                                                               ZoomExportCanvas::wide169, splitV1,
                                                               trackFraction, std::nullopt);
        return runs.at(0).resolvedSplitFraction;
    };
    const auto split = CameraSceneLayout::split(CameraSceneSide::trailing);
    EXPECT_EQ(runFraction(split, 0.6, 0.2), 0.25);  // the scene's 0.6 is not accepted; the track's is clamped
    EXPECT_EQ(runFraction(split, 0.6, std::nullopt), 0.38);
    EXPECT_EQ(runFraction(split, 0.3, 0.2), 0.3);
    EXPECT_EQ(runFraction(split, 0.5, std::nullopt), 0.45);
    EXPECT_EQ(runFraction(CameraSceneLayout::splitLarge(CameraSceneSide::leading), 0.3, std::nullopt), 0.5);
    EXPECT_EQ(runFraction(CameraSceneLayout::split2(CameraSceneSide::leading), std::nullopt, std::nullopt),
              0.3);
    EXPECT_EQ(runFraction(split, std::nullopt, std::numeric_limits<double>::infinity()), 0.38);
}

TEST(CanvasSceneRuns, SplitAndStageRunsCarryThePanelStyle) {
    ZoomCameraStyle base;
    base.shape = "roundedRect";
    ZoomCameraStyle panel;
    panel.shape = "rectangle";
    const auto resolver = [&](const ZoomCameraScene& s,
                              const ZoomCameraStyle&) -> std::optional<ZoomCameraStyle> {
        if (s.id() == "styled") return panel;
        return std::nullopt;
    };
    const auto runs = ZoomCanvasSceneRuns::canvasSceneRuns(
        {scene("styled", 0, 2, CameraSceneLayout::split(CameraSceneSide::leading)),
         scene("plain", 2, 4, CameraSceneLayout::plain(Kind::stage)),
         scene("full", 4, 6, CameraSceneLayout::plain(Kind::cameraFull))},
        6, ZoomExportCanvas::classic43, splitStageV1, std::nullopt, base, resolver);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].style, panel);
    EXPECT_FALSE(runs[0].scene);
    EXPECT_EQ(runs[1].style, base);
    ASSERT_TRUE(runs[1].scene);
    EXPECT_EQ(runs[1].scene->id(), "plain");
    EXPECT_FALSE(runs[2].style);
    EXPECT_FALSE(runs[2].resolvedSplitFraction);
}

TEST(CanvasLayoutIntent, ScenesOnLandscapeThenWholeSceneThenEvents) {
    const Rect master(0, 0, 1000, 500);
    ZoomCameraTimeline timeline;
    timeline.scenes =
        std::vector<ZoomCameraScene>{scene("a", 0, 5, CameraSceneLayout::split(CameraSceneSide::leading)),
                                     scene("b", 5, 10, CameraSceneLayout::plain(Kind::cameraFull))};
    const auto intent = [&](std::optional<double> at) {
        return ZoomCanvasSceneRuns::canvasLayoutIntent(timeline, master, 10, ZoomExportCanvas::wide169,
                                                       splitV1, at)
            .rawValue();
    };
    EXPECT_EQ(intent(1), "split:leading");
    EXPECT_EQ(intent(5), "cameraFull");             // a run's end belongs to the next run
    EXPECT_EQ(intent(std::nullopt), "asRecorded");  // two runs and no time: the events decide

    const auto fromEvents = [&](std::vector<ZoomCameraEvent> events) {
        ZoomCameraTimeline t;
        t.events = std::move(events);
        return ZoomCanvasSceneRuns::canvasLayoutIntent(t, master, 10, ZoomExportCanvas::vertical,
                                                       std::nullopt, std::nullopt)
            .rawValue();
    };
    EXPECT_EQ(fromEvents({ZoomCameraEvent::geometry(0, Rect(0, 0, 960, 480))}), "cameraFull");
    EXPECT_EQ(fromEvents({ZoomCameraEvent::geometry(0, Rect(0, 0, 960, 470))}), "asRecorded");
    EXPECT_EQ(fromEvents({ZoomCameraEvent::geometry(0, Rect(0, 0, 960, 480)),
                          ZoomCameraEvent::geometry(1, Rect(0, 0, 960, 480))}),
              "asRecorded");
    EXPECT_EQ(fromEvents({ZoomCameraEvent::hidden(0)}), "hidden");
    EXPECT_EQ(fromEvents({ZoomCameraEvent::hidden(0), ZoomCameraEvent::geometry(1, Rect(0, 0, 10, 10))}),
              "asRecorded");

    ZoomCameraTimeline whole;
    whole.scenes = std::vector<ZoomCameraScene>{scene("w", 0, 10, CameraSceneLayout::plain(Kind::hidden))};
    EXPECT_EQ(ZoomCanvasSceneRuns::canvasLayoutIntent(whole, master, 10, ZoomExportCanvas::vertical,
                                                      std::nullopt, std::nullopt)
                  .rawValue(),
              "hidden");
}

TEST(CanvasSceneRuns, StackUseAsksWhetherAnyRunIsTheStack) {
    EXPECT_TRUE(
        ZoomCanvasSceneRuns::canvasSceneReflowUsesStack({}, 5, ZoomExportCanvas::vertical, std::nullopt));
    EXPECT_FALSE(ZoomCanvasSceneRuns::canvasSceneReflowUsesStack(
        {scene("a", 0, 5, CameraSceneLayout::split(CameraSceneSide::leading))}, 5, ZoomExportCanvas::wide169,
        splitV1));
    EXPECT_TRUE(ZoomCanvasSceneRuns::canvasSceneReflowUsesStack(
        {scene("a", 0, 4, CameraSceneLayout::split(CameraSceneSide::leading))}, 5, ZoomExportCanvas::wide169,
        splitV1));
}

}  // namespace
}  // namespace doziv
