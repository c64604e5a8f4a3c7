#include "AutoZoom/AutomaticZoomGenerator.h"
#include "AutoZoom/ZoomCropEvaluator.h"
#include "autozoom/GenerationFixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace doziv {
namespace {

using test::event;
using test::EventType;

// Half a minute of a form being filled in: a button, a drag, a click into a name field and typing, a
// burst of clicks all over the screen, and a click on an empty page area.
ZoomTimelineDocument formSession() {
    std::vector<ZoomTimelineEvent> events;
    for (int i = 0; i <= 300; ++i) {
        auto sample = event(0.1 * i, EventType::cursorSample, 960, 540);
        sample.shape = ZoomCursorShape::arrow;
        events.push_back(sample);
    }
    events.push_back(event(2.0, EventType::click, 300, 200));
    auto drag = event(6.0, EventType::dragEnd, 800, 600);
    drag.start = 5.5;
    events.push_back(drag);
    events.push_back(event(10.0, EventType::click, 700, 515));
    auto focus = test::rectEvent(10.05, EventType::focusRegion, 600, 500, 300, 30);
    focus.focusObservation = ZoomFocusObservation{std::string("name-field"), false};
    events.push_back(focus);
    for (int i = 0; i <= 12; ++i) events.push_back(event(10.5 + 0.2 * i, EventType::keystroke));
    for (const auto& [t, x, y] : std::vector<std::tuple<double, double, double>>{
             {18.0, 100, 100}, {18.6, 1800, 900}, {19.2, 200, 900}, {19.8, 1700, 100}})
        events.push_back(event(t, EventType::click, x, y));
    auto empty = event(24.0, EventType::click, 960, 540);
    ZoomStepCaptureContext context;
    context.pageURL = "https://example.com/signup";
    context.axRole = "AXGroup";
    context.axX = 0, context.axY = 100, context.axW = 1920, context.axH = 900;
    empty.context = context;
    events.push_back(empty);
    // The recorder appends in arrival order; samples and actions interleave by time only after sorting.
    return test::documentWith(std::move(events));
}

const ZoomSegment* segmentAt(const std::vector<ZoomSegment>& segments, double t) {
    for (const auto& segment : segments)
        if (segment.start <= t && t <= segment.end) return &segment;
    return nullptr;
}

TEST(ZoomGenerationScenario, AFormSessionZoomsOnItsClicksAndOnTheFieldWhileTyping) {
    auto document = formSession();
    const auto policy = test::policy(true, true, true, true);
    EXPECT_FALSE(document.generateSegmentsIfNeeded(AutomaticZoomGenerator(), policy, 30.0,
                                                   std::chrono::system_clock::now()));
    const auto& segments = document.segments();
    const Rect master(0, 0, 1920, 1080);

    for (const auto& [t, x, y] :
         std::vector<std::tuple<double, double, double>>{{2.0, 300, 200}, {6.0, 800, 600}}) {
        const auto* zoom = segmentAt(segments, t);
        ASSERT_TRUE(zoom) << t;
        EXPECT_TRUE(ZoomCropEvaluator::cropRect({zoom->center.x, zoom->center.y}, zoom->scale, master)
                        .contains(Point{x, y}))
            << t;
    }

    const Rect field(600, 500, 300, 30);
    for (double t = 10.6; t <= 12.9; t += 0.2) {
        const auto* zoom = segmentAt(segments, t);
        ASSERT_TRUE(zoom) << t;
        EXPECT_EQ(zoom->framingTarget, "field") << t;
        const Rect crop = ZoomCropEvaluator::cropRect({zoom->center.x, zoom->center.y}, zoom->scale, master);
        EXPECT_TRUE(crop.minX() <= field.minX() && field.maxX() <= crop.maxX() &&
                    crop.minY() <= field.minY() && field.maxY() <= crop.maxY())
            << t;
    }
    // The burst of clicks all over the screen zooms nowhere.
    for (double t : {18.0, 19.0, 19.8}) EXPECT_FALSE(segmentAt(segments, t)) << t;

    ASSERT_TRUE(document.generator.suppressedByReason);
    EXPECT_EQ(*document.generator.suppressedByReason,
              (std::map<std::string, int64_t>{{"churn", 4}, {"emptyTarget", 1}}));
    EXPECT_EQ(document.generator.peakScale, 1.8);
}

}  // namespace
}  // namespace doziv
