#include "Composition/ZoomFramingRepairStage.h"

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

// An engine that moves every segment a second later, or refuses where asked.
class ShiftingEngine : public ZoomFramingRepairEngine {
public:
    bool refusePrepare = false, refuseFinish = false;
    Prepared prepare(const PrepareInput& input) override {
        if (refusePrepare)
            throw ZoomFramingPreparationError(ZoomFramingPreparationError::Kind::invalidDuration);
        return {input.baseline, {}};
    }
    Finished finish(const Prepared& prepared, const std::vector<ZoomSegment>&, const Rect&,
                    const Point&) override {
        if (refuseFinish)
            throw ZoomFramingPreparationError(ZoomFramingPreparationError::Kind::budgetExceeded);
        auto moved = prepared.segments;
        for (auto& s : moved) s.start += 1;
        ZoomFramingRepairReport report;
        report.entries.push_back({"a", "visibility", ZoomFramingRepairReport::Entry::Status::improved, 2, 0});
        return {moved, report};
    }
};

ZoomFramingRepairRequest request() {
    ZoomFramingRepairRequest r;
    r.constrainedReport.entries.push_back(
        {"a", std::nullopt, ZoomFramingRepairReport::Entry::Status::constrained, 0, 0});
    return r;
}

ZoomFramingRepairStage::Input stageInput(std::shared_ptr<ZoomFramingRepairEngine> engine,
                                         std::optional<ZoomFramingRepairRequest> repair = request()) {
    ZoomFramingRepairStage::Input input;
    input.request = std::move(repair);
    input.renderSegments = {segment("a", 1, 3)};
    input.masterRect = Rect(0, 0, 1920, 1080);
    input.renderSize = Size{1920, 1080};
    input.engine = std::move(engine);
    input.baseOverlayTimeline = ZoomTimelineInfo{};
    input.guideOverlay = [](const ZoomTimelineInfo& base, const std::vector<ZoomSegment>& segments) {
        auto guided = base;
        guided.epoch = "guided from " + std::to_string(segments.at(0).start);
        return guided;
    };
    return input;
}

TEST(FramingRepairStage, WithoutARequestNothingChanges) {
    auto engine = std::make_shared<ShiftingEngine>();
    ZoomFramingRepairStage stage(stageInput(engine, std::nullopt));
    stage.prepare();
    stage.runFramingStage([](ZoomFramingRepairStage& s) { s.finishScreenFraming(); });
    EXPECT_EQ(stage.workingSegments().at(0).start, 1);
    EXPECT_FALSE(stage.report());
}

TEST(FramingRepairStage, FinishingStepRepairsAndReGuidesTheOverlay) {
    auto engine = std::make_shared<ShiftingEngine>();
    ZoomFramingRepairStage stage(stageInput(engine));
    stage.prepare();
    stage.runFramingStage([](ZoomFramingRepairStage& s) { s.finishScreenFraming(); });
    EXPECT_EQ(stage.workingSegments().at(0).start, 2);
    ASSERT_TRUE(stage.report());
    EXPECT_EQ(stage.report()->entries.at(0).status, ZoomFramingRepairReport::Entry::Status::improved);
    EXPECT_EQ(stage.overlayTimeline()->epoch, "guided from " + std::to_string(2.0));
}

TEST(FramingRepairStage, RefusalsKeepTheOriginalFraming) {
    auto engine = std::make_shared<ShiftingEngine>();
    engine->refusePrepare = true;
    ZoomFramingRepairStage refusedEarly(stageInput(engine));
    refusedEarly.prepare();
    refusedEarly.runFramingStage([](ZoomFramingRepairStage& s) { s.finishScreenFraming(); });
    EXPECT_FALSE(refusedEarly.prepared());
    EXPECT_EQ(refusedEarly.workingSegments().at(0).start, 1);
    EXPECT_EQ(refusedEarly.report(), request().constrainedReport);

    engine->refusePrepare = false;
    engine->refuseFinish = true;
    ZoomFramingRepairStage rolledBack(stageInput(engine));
    rolledBack.prepare();
    rolledBack.runFramingStage([](ZoomFramingRepairStage& s) {
        s.setWorkingSegments({segment("a", 7, 9)});  // stored before the refusal: rolled back
        s.finishScreenFraming();
    });
    EXPECT_EQ(rolledBack.workingSegments().at(0).start, 1);
    EXPECT_EQ(rolledBack.report(), request().constrainedReport);
    EXPECT_EQ(rolledBack.overlayTimeline()->epoch, "guided from " + std::to_string(1.0));

    // Any other error is the build's to handle.
    ZoomFramingRepairStage failing(stageInput(std::make_shared<ZoomIdentityFramingRepairEngine>()));
    EXPECT_THROW(failing.runFramingStage([](ZoomFramingRepairStage&) { throw std::runtime_error("disk"); }),
                 std::runtime_error);
}

TEST(FramingRepairStage, ClearanceTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double renderHeight;
        bool isClick;
        double zoom;
        std::optional<double> cursorScale;
        std::optional<bool> growthEnabled;
        double expected;
    } cases[] = {
        {"click", 1080, true, 4, 3.0, std::nullopt, 4},
        {"cursor at zoom 1", 1080, false, 1, std::nullopt, std::nullopt, 48},
        {"cursor at zoom 4 grows at most 1.6", 1080, false, 4, std::nullopt, std::nullopt, 12 + 36 * 1.6},
        {"cursor at zoom 2", 1080, false, 2, std::nullopt, std::nullopt, 12 + 36 * std::sqrt(2.0)},
        {"growth switched off", 1080, false, 4, std::nullopt, false, 48},
        {"cursor scale 3 counts as 2.5", 1080, false, 1, 3.0, std::nullopt, 102},
        {"cursor scale 0.5 counts as 1", 1080, false, 1, 0.5, std::nullopt, 48},
        {"NaN cursor scale counts as 1", 1080, false, 1, nan, std::nullopt, 48},
        {"NaN zoom does not grow", 1080, false, nan, std::nullopt, std::nullopt, 48},
        {"click at 720 pixels", 720, true, 1, std::nullopt, std::nullopt, 4 * 720.0 / 1080},
        {"click at 360 pixels is held at half", 360, true, 1, std::nullopt, std::nullopt, 2},
    };
    for (const auto& c : cases) {
        auto repair = request();
        repair.overlayStyle = ZoomOverlayStyle{};
        repair.overlayStyle->cursorScale = c.cursorScale;
        repair.overlayStyle->pointerZoomGrowthEnabled = c.growthEnabled;
        auto input = stageInput(nullptr, repair);
        input.renderSize = Size{1920, c.renderHeight};
        const ZoomFramingRepairStage stage(input);
        EXPECT_NEAR(stage.framingClearance(c.isClick, c.zoom), c.expected, 1e-9) << c.name;
    }
}

TEST(FramingRepairStage, FootprintsFollowTheShapeInForceAndAreCachedUpToTheLimit) {
    auto repair = request();
    repair.cursorIsReconstructed = true;
    repair.displayedCursorShapes = {{ZoomCursorShape::iBeam, 2}, {ZoomCursorShape::pointingHand, 5}};
    auto input = stageInput(nullptr, repair);
    int measured = 0;
    ZoomCursorShape lastShape = ZoomCursorShape::crosshair;
    input.measureFootprint = [&](ZoomCursorShape shape, double growth) {
        ++measured;
        lastShape = shape;
        return Rect(0, 0, 10 * growth, 10);
    };
    ZoomFramingRepairStage stage(input);
    EXPECT_FALSE(stage.framingFootprint(true, 3, 1));
    EXPECT_EQ(stage.framingFootprint(false, 1, 1), Rect(0, 0, 10, 10));
    EXPECT_EQ(lastShape, ZoomCursorShape::arrow);  // before the first span
    stage.framingFootprint(false, 3, 1);
    EXPECT_EQ(lastShape, ZoomCursorShape::iBeam);
    stage.framingFootprint(false, 6, 1);
    EXPECT_EQ(lastShape, ZoomCursorShape::pointingHand);
    stage.framingFootprint(false, 6.5, 1);  // cached
    EXPECT_EQ(measured, 3);
    for (int i = 0; i < 5000; ++i) stage.framingFootprint(false, 6, 1 + i * 0.0001);
    EXPECT_EQ(stage.footprintCacheCount(), ZoomFramingRepairStage::footprintCacheLimit);
    EXPECT_TRUE(stage.framingFootprint(false, 6, 1.4999));

    auto recorded = repair;
    recorded.cursorIsReconstructed = false;
    ZoomFramingRepairStage recordedCursor(stageInput(nullptr, recorded));
    EXPECT_FALSE(recordedCursor.framingFootprint(false, 1, 1));
}

}  // namespace
}  // namespace doziv
