#include "TimelineFixture.h"

#include "Utilities/FileSystem.h"
#include "ZoomTimeline/ZoomSegmentGenerator.h"
#include "storage/StorageFixture.h"

#include <gtest/gtest.h>

namespace doziv::test {
namespace {

using Type = ZoomTimelineEvent::EventType;

ZoomTimelineEvent rewind(double start, double t) {
    auto event = ZoomTimelineEvent::make(t, Type::rewindCut);
    event.start = start;
    return event;
}

TEST(ZoomLiveEdits, RewindCutsBecomeSectionCutsThatLeaveAtLeastOneSecond) {
    struct Case {
        const char* name;
        std::vector<ZoomTimelineEvent> events;
        std::optional<std::vector<ZoomExportCutRange>> existing;
        std::optional<std::vector<ZoomExportCutRange>> cuts;
    };
    const std::string live = "liveRewind";
    auto noStart = ZoomTimelineEvent::make(20, Type::rewindCut);
    const Case cases[] = {
        {"plain", {rewind(12, 20)}, {}, std::vector<ZoomExportCutRange>{{12, 20, live}}},
        {"too short", {rewind(19.9, 20)}, {}, std::nullopt},
        {"before the start", {rewind(-3, 4)}, {}, std::vector<ZoomExportCutRange>{{0, 4, live}}},
        {"past the end", {rewind(50, 70)}, {}, std::vector<ZoomExportCutRange>{{50, 60, live}}},
        {"no start", {noStart}, {}, std::nullopt},
        {"would leave under a second",
         {rewind(0, 30), rewind(30.5, 59.6)},
         {},
         std::vector<ZoomExportCutRange>{{0, 30, live}}},
        {"leaves exactly a second",
         {rewind(0, 30), rewind(30.5, 59.5)},
         {},
         std::vector<ZoomExportCutRange>{{0, 30, live}, {30.5, 59.5, live}}},
        {"an invalid existing cut is kept",
         {rewind(12, 20)},
         std::vector<ZoomExportCutRange>{{5, 5, {}}},
         std::vector<ZoomExportCutRange>{{5, 5, {}}, {12, 20, live}}},
    };
    for (const auto& c : cases) {
        auto document = minimalDocument();
        document.timeline.events = c.events;
        document.timeline.events.push_back(ZoomTimelineEvent::make(1, Type::click, 5, 5));
        document.sectionCuts = c.existing;
        const auto result = document.materializingRewindCutsIntoSectionCuts(60);
        EXPECT_EQ(result.sectionCuts, c.cuts) << c.name;
        ASSERT_EQ(result.timeline.events.size(), 1u) << c.name;  // every rewind event is removed
        EXPECT_EQ(result.timeline.events[0].type, Type::click);
    }
}

TEST(ZoomLiveEdits, StepMarksBecomeMarkersAndUndoExcludesTheirClick) {
    auto mark = [](double t, std::optional<double> x, std::optional<double> source = std::nullopt) {
        auto event = ZoomTimelineEvent::make(t, Type::stepMark, x, 200);
        event.sourceInteractionTime = source;
        return event;
    };
    const auto click = ZoomTimelineEvent::make(5.0, Type::click, 100, 200);
    const auto undo = ZoomTimelineEvent::make(6, Type::stepMarkUndo);
    struct Case {
        const char* name;
        std::vector<ZoomTimelineEvent> events;
        size_t markers;
        bool clickExcluded;
    };
    const Case cases[] = {
        {"mark then undo", {click, mark(5.03, 100, 5.0), undo}, 0, true},
        {"mark near the click without a source", {click, mark(5.06, 100), undo}, 0, false},
        {"two marks and one undo", {click, mark(5.5, 100), mark(5.6, 100), undo}, 1, false},
        {"undo with nothing before it", {click, undo, mark(7, 100)}, 1, false},
        {"a mark without x is undone, not the one before it",
         {click, mark(7, 100), mark(8, std::nullopt), undo},
         1,
         false},
    };
    for (const auto& c : cases) {
        auto document = minimalDocument();
        document.timeline.events = c.events;
        const auto result = document.materializingStepMarksIntoStepTrack(60);
        const size_t markers = result.steps ? result.steps->at("markers").size() : 0;
        EXPECT_EQ(markers, c.markers) << c.name;
        EXPECT_EQ(result.timeline.events.at(0).guideStepExcluded.value_or(false), c.clickExcluded) << c.name;
    }
    for (auto [t, appear] : {std::pair{70.0, 60.0}, {-1.0, 0.0}}) {
        auto document = minimalDocument();
        document.timeline.events = {mark(t, 100)};
        EXPECT_EQ(
            document.materializingStepMarksIntoStepTrack(60).steps->at("markers").at(0).at("appearTime"),
            appear);
    }
}

TEST(ZoomLiveEdits, RebasingShiftsOnceAndIgnoresTinyOffsets) {
    auto document = minimalDocument();
    document.timeline.events = {ZoomTimelineEvent::make(1.0, Type::click, 1, 1)};
    const auto rebased = document.rebasingTimelineEvents(2.5);
    EXPECT_EQ(rebased.timeline.events[0].t, 0);
    EXPECT_EQ(rebased.timelineRebasedBySeconds, 2.5);
    EXPECT_EQ(rebased.rebasingTimelineEvents(0.5), rebased);
    const auto tiny = document.rebasingTimelineEvents(0.0004);
    EXPECT_EQ(tiny, document);
    EXPECT_FALSE(tiny.timelineRebasedBySeconds);
}

// A generator that answers what it was told to, and counts its calls.
class TestGenerator : public ZoomSegmentGenerator {
public:
    explicit TestGenerator(ZoomSegmentGeneratorReport report) : report_(std::move(report)) {}
    ZoomSegmentGeneratorReport generateWithReport(const ZoomTimelineDocument&,
                                                  const ZoomSegmentGeneratorPolicy&,
                                                  std::optional<double>) const override {
        ++calls;
        return report_;
    }
    mutable int calls = 0;

private:
    ZoomSegmentGeneratorReport report_;
};

TEST(ZoomSegmentGeneration, GeneratesOnceAppliesTheBypassAndRecordsSuppression) {
    const auto now = std::chrono::system_clock::now();
    const auto policy = ZoomSegmentGeneratorPolicy::intentAwareV1();

    TestGenerator two({{segment(1, 2), segment(3, 4)}, {{"tooClose", 2}}, std::nullopt});
    auto document = minimalDocument();
    EXPECT_FALSE(document.generateSegmentsIfNeeded(two, policy, 60, now));
    EXPECT_EQ(document.segments().size(), 2u);
    EXPECT_EQ(document.generator.suppressedByReason, (std::map<std::string, int64_t>{{"tooClose", 2}}));
    EXPECT_EQ(document.generator.peakScale, policy.peakScale);  // no effective peak scale reported
    ASSERT_TRUE(document.zoomsRecordedBaseline());
    EXPECT_FALSE(document.needsSegmentGeneration());
    document.generateSegmentsIfNeeded(two, policy, 60, now);
    EXPECT_EQ(two.calls, 1);

    TestGenerator none({{}, {}, 2.2});
    auto empty = minimalDocument();
    empty.generateSegmentsIfNeeded(none, policy, 60, now);
    EXPECT_TRUE(empty.segmentsGeneratedAt);
    EXPECT_FALSE(empty.needsSegmentGeneration());
    EXPECT_EQ(empty.generator.peakScale, 2.2);

    auto bypassed = minimalDocument();
    bypassed.setAutomaticZoomsBypassed(true);
    bypassed.generateSegmentsIfNeeded(two, policy, 60, now);
    for (const auto& s : bypassed.segments()) {
        EXPECT_EQ(s.enabled, false);
        EXPECT_EQ(s.enabledBeforeMasterBypass, true);
    }

    auto agent = minimalDocument();
    agent.captureIntent = "agent";
    agent.timeline.events = {
        ZoomTimelineEvent::make(1, Type::click, 1, 1), ZoomTimelineEvent::make(2, Type::click, 1, 1),
        ZoomTimelineEvent::make(3, Type::click, 1, 1), ZoomTimelineEvent::make(4, Type::dragEnd, 1, 1)};
    TestGenerator unused({{segment(1, 2)}, {}, std::nullopt});
    const auto reason = agent.generateSegmentsIfNeeded(unused, policy, 60, now);
    ASSERT_TRUE(reason);
    EXPECT_EQ(unused.calls, 0);
    EXPECT_TRUE(agent.segments().empty());
    EXPECT_EQ(agent.generator.suppressedByReason, (std::map<std::string, int64_t>{{*reason, 4}}));
    auto quietAgent = minimalDocument();
    quietAgent.captureIntent = "agent";
    quietAgent.generateSegmentsIfNeeded(unused, policy, 60, now);
    EXPECT_FALSE(quietAgent.generator.suppressedByReason);
}

class ZoomSidecarChangedUnderneath : public StorageFixture {};

TEST_F(ZoomSidecarChangedUnderneath, WriteIfChangedReplacesAnotherWritersContentButNeverDowngradesIt) {
    std::filesystem::create_directories(base / "loose");
    const auto sidecar = base / "loose" / "Changed.doziv-zoom.json";
    auto document = minimalDocument();
    EXPECT_TRUE(document.writeIfChanged(sidecar));

    auto other = minimalDocument();
    other.title = "Renamed elsewhere";
    writeText(sidecar, other.encodedData());
    EXPECT_TRUE(document.writeIfChanged(sidecar));
    EXPECT_EQ(readText(sidecar), document.encodedData());

    auto newer = minimalDocument();
    newer.setLandscapeLayoutPolicy(ZoomLandscapeLayoutPolicy::splitStageV1);
    const std::string newerBytes = newer.encodedData();
    writeText(sidecar, newerBytes);
    EXPECT_EQ(zoomErrorOf([&] { document.writeIfChanged(sidecar); }),
              ZoomTimelineErrorCode::wouldDowngradeSchema);
    EXPECT_EQ(readText(sidecar), newerBytes);
}

}  // namespace
}  // namespace doziv::test
