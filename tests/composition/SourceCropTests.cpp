#include "Composition/ZoomCropGeometry.h"
#include "Composition/ZoomSourceCrop.h"
#include "Composition/ZoomSourceCropRemap.h"
#include "Composition/ZoomSourceCropStage.h"
#include "Utilities/UserDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace doziv {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

void expectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9) << actual.debugDescription();
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9) << actual.debugDescription();
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << actual.debugDescription();
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << actual.debugDescription();
}

TEST(ZoomSourceCrop, MinimumSizeIsFivePercentButNeverBelow64Pixels) {
    EXPECT_EQ(ZoomSourceCrop::minimumSize(Rect(0, 0, 1920, 1080)), (Size{96, 64}));
    EXPECT_EQ(ZoomSourceCrop::minimumSize(Rect(0, 0, 3840, 2160)), (Size{192, 108}));
}

TEST(ZoomSourceCrop, SanitizingRefusesUnusableCropsAndCutsTheRestToTheMaster) {
    const Rect master(0, 0, 1000, 800);
    struct Case {
        const char* name;
        Rect crop;
        Rect masterRect;
        std::optional<Rect> expected;
    } cases[] = {
        {"63 wide is below the minimum", Rect(10, 10, 63, 200), master, std::nullopt},
        {"64 wide passes", Rect(10, 10, 64, 200), master, Rect(10, 10, 64, 200)},
        {"partly outside is cut first", Rect(-50, 100, 300, 200), master, Rect(0, 100, 250, 200)},
        {"cut below the minimum", Rect(-250, 100, 300, 200), master, std::nullopt},
        {"whole master to within a pixel", Rect(0.5, 0.9, 999.2, 799.5), master, std::nullopt},
        {"one edge a pixel in", Rect(1, 0, 999, 800), master, Rect(1, 0, 999, 800)},
        {"outside the master", Rect(2000, 0, 300, 300), master, std::nullopt},
        {"NaN origin", Rect(nan, 0, 300, 300), master, std::nullopt},
        {"infinite size", Rect(0, 0, inf, 300), master, std::nullopt},
        {"master one pixel wide", Rect(0, 0, 1, 300), Rect(0, 0, 1, 800), std::nullopt},
        {"negative size standardised", Rect(300, 300, -200, -200), master, Rect(100, 100, 200, 200)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomSourceCrop::sanitizedRect(c.crop, c.masterRect), c.expected) << c.name;
    }
}

TEST(ZoomSourceCrop, BuildRectHasEvenSizesWholeOriginAndStaysInsideTheMaster) {
    const Rect master(0, 0, 1920, 1080);
    EXPECT_EQ(ZoomSourceCrop::resolvedBuildRect(Rect(10.5, 20.4, 301.7, 200.9), master),
              Rect(11, 20, 300, 200));
    EXPECT_EQ(ZoomSourceCrop::resolvedBuildRect(Rect(-3, 0.4, 219.4, 500), master), Rect(0, 0, 216, 500));
    // Rounded origin plus the even width would pass the right edge: shifted to end on it.
    EXPECT_EQ(ZoomSourceCrop::resolvedBuildRect(Rect(901.5, 0, 98, 400), Rect(0, 0, 999.5, 800)),
              Rect(901.5, 0, 98, 400));
    EXPECT_EQ(ZoomSourceCrop::resolvedBuildRect(std::nullopt, master), std::nullopt);
    EXPECT_EQ(ZoomSourceCrop::resolvedBuildRect(Rect(0, 0, 1920, 1080), master), std::nullopt);
}

TEST(ZoomSourceCrop, SwitchIsOnUnlessStoredAsFalse) {
    auto defaults = UserDefaults::inMemory();
    const std::string key(ZoomSourceCrop::flagKey);
    EXPECT_TRUE(ZoomSourceCrop::isEnabled(*defaults));
    defaults->set(key, "no");
    EXPECT_TRUE(ZoomSourceCrop::isEnabled(*defaults));
    defaults->set(key, false);
    EXPECT_FALSE(ZoomSourceCrop::isEnabled(*defaults));
}

TEST(ZoomSourceCropStage, CropsTheFrameWithABottomLeftOrigin) {
    const ZoomSourceCropStage stage{Rect(100, 50, 400, 300), Rect(0, 0, 1000, 500)};
    EXPECT_EQ(stage.effectiveMasterRect(), Rect(0, 0, 400, 300));
    // A frame at half the master's size: the crop's bottom edge (y 350 of 500) sits 0.3 up from the
    // frame's bottom.
    const auto bottomUp = stage.croppedScreenRect(Rect(0, 0, 500, 250), AffineTransform::identity());
    const auto topDown = stage.croppedScreenRectTopDown(Size{500, 250}, AffineTransform::identity());
    ASSERT_TRUE(bottomUp && topDown);
    expectNear(*bottomUp, Rect(50, 75, 200, 150));
    expectNear(*topDown, Rect(50, 25, 200, 150));
}

TEST(ZoomSourceCropStage, RotatedTrackCropsTheDisplayedPicture) {
    // A track stored 500 × 1000 and shown rotated a quarter turn into 1000 × 500.
    const AffineTransform rotation{0, 1, -1, 0, 1000, 0};
    const ZoomSourceCropStage stage{Rect(0, 0, 250, 500), Rect(0, 0, 500, 1000)};
    const auto rect = stage.croppedScreenRect(Rect(0, 0, 1000, 500), rotation);
    ASSERT_TRUE(rect);
    expectNear(*rect, Rect(0, 0, 500, 250));
}

TEST(ZoomSourceCropStage, ACropLeavingAtMostOnePixelKeepsTheFrameWhole) {
    const ZoomSourceCropStage thin{Rect(0, 0, 64, 400), Rect(0, 0, 10000, 400)};
    EXPECT_EQ(thin.croppedScreenRect(Rect(0, 0, 100, 40), AffineTransform::identity()), std::nullopt);
    const ZoomSourceCropStage noMaster{Rect(0, 0, 64, 64), Rect(0, 0, 0, 0)};
    EXPECT_EQ(noMaster.croppedScreenRect(Rect(0, 0, 100, 40), AffineTransform::identity()), std::nullopt);
    const AffineTransform collapsed{0, 0, 0, 0, 0, 0};
    const ZoomSourceCropStage stage{Rect(10, 10, 100, 100), Rect(0, 0, 400, 400)};
    EXPECT_EQ(stage.croppedScreenRect(Rect(0, 0, 400, 400), collapsed), std::nullopt);
}

TEST(ZoomCropGeometry, NormalisesAndFitsTheCropToTheOutput) {
    EXPECT_EQ(ZoomCropGeometry::normalizedCropRect(Rect(100, 50, 400, 300), Rect(0, 0, 1000, 500)),
              Rect(0.1, 0.1, 0.4, 0.6));
    EXPECT_EQ(ZoomCropGeometry::normalizedCropRect(Rect(100, 50, 400, 300), Rect(0, 0, 0, 500)),
              Rect(0, 0, 0, 0));
    const auto transform = ZoomCropGeometry::videoCompositionTransform(
        Rect(100, 50, 400, 300), Rect(0, 0, 1000, 500), Size{800, 800}, Size{1000, 500},
        AffineTransform::identity());
    EXPECT_EQ(transform.apply(Point{100, 50}), (Point{0, 0}));
    EXPECT_EQ(transform.apply(Point{500, 350}), (Point{800, 600}));
}

TEST(ZoomSourceCropRemap, SegmentsMoveWithCentresClampedAndKeyframesFree) {
    const Rect crop(100, 50, 400, 300);
    ZoomSegment segment;
    segment.id = "a";
    segment.center = {50, 200};
    segment.centerKeyframes = std::vector<ZoomPathKeyframe>{{1, 40, 30}, {2, 700, 500}};
    ZoomSegment inside;
    inside.id = "b";
    inside.center = {300, 200};
    const auto result = ZoomSourceCropRemap::remappedSegments({segment, inside}, crop);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].center, (ZoomPoint{0, 150}));
    EXPECT_EQ(*result[0].centerKeyframes, (std::vector<ZoomPathKeyframe>{{1, -60, -20}, {2, 600, 450}}));
    EXPECT_EQ(result[1].center, (ZoomPoint{200, 150}));
    EXPECT_EQ(result[1].id, "b");
}

TEST(ZoomSourceCropRemap, RegionsAreClippedAndSliversTreatedByKind) {
    const Rect crop(100, 100, 200, 200);
    ZoomRedactionRegion redaction;
    redaction.rect = {299.5, 150, 100, 20};  // 0.5 pixel left inside the crop
    ZoomRedactionRegion outside;
    outside.rect = {400, 400, 10, 10};
    ZoomHighlightRegion highlight;
    highlight.rect = {299.5, 150, 100, 20};
    ZoomHighlightRegion kept;
    kept.id = "kept";
    kept.rect = {50, 120, 100, 20};

    const auto redactions = ZoomSourceCropRemap::remappedRedactions({redaction, outside}, crop);
    ASSERT_EQ(redactions.size(), 1u);
    EXPECT_EQ(redactions[0].rect, (ZoomPixelRect{199.5, 50, 0.5, 20}));
    const auto highlights = ZoomSourceCropRemap::remappedHighlights({highlight, kept}, crop);
    ASSERT_EQ(highlights.size(), 1u);
    EXPECT_EQ(highlights[0].id, "kept");
    EXPECT_EQ(highlights[0].rect, (ZoomPixelRect{0, 20, 50, 20}));
}

TEST(ZoomSourceCropRemap, TimelinesMovePresentPositionsOnly) {
    const Rect crop(100, 50, 400, 300);
    ZoomTimelineInfo timeline;
    timeline.events.push_back(ZoomTimelineEvent::make(1, ZoomTimelineEvent::EventType::click, 150, 80));
    timeline.events.push_back(ZoomTimelineEvent::make(2, ZoomTimelineEvent::EventType::keystroke));
    timeline.cameraFocusFields = Json::array(
        {{{"start", 1}, {"end", 2}, {"rect", {{"x", 120}, {"y", 60}, {"width", 10}, {"height", 5}}}}});
    const auto moved = ZoomSourceCropRemap::remappedTimeline(timeline, crop);
    EXPECT_EQ(moved.events[0].x, 50);
    EXPECT_EQ(moved.events[0].y, 30);
    EXPECT_FALSE(moved.events[1].x);
    EXPECT_EQ((*moved.cameraFocusFields)[0]["rect"]["x"], 20);
    EXPECT_EQ((*moved.cameraFocusFields)[0]["rect"]["width"], 10);

    ZoomCameraTimeline camera;
    camera.events = {ZoomCameraEvent::geometry(0, Rect(200, 100, 80, 80)), ZoomCameraEvent::hidden(1)};
    const auto movedCamera = ZoomSourceCropRemap::remappedCameraTimeline(camera, crop);
    EXPECT_EQ(movedCamera.events[0].rect(), Rect(100, 50, 80, 80));
    EXPECT_EQ(movedCamera.events[1], camera.events[1]);
    EXPECT_FALSE(movedCamera.scenes);
}

TEST(ZoomSourceCropRemap, ScreenLayoutSpansAreClippedOrLoseTheirRectangle) {
    const Rect crop(100, 100, 200, 200);
    const auto span = [](double start, double end, std::optional<Rect> rect) {
        ZoomScreenLayoutSpan s;
        s.start = start;
        s.end = end;
        s.screenRect = rect;
        return s;
    };
    const auto card = span(0, 1, Rect(150, 150, 400, 100));
    const auto outside = span(1, 2, Rect(500, 500, 50, 50));
    const auto fullBleed = span(2, 3, std::nullopt);
    const ZoomScreenLayoutTimeline layout({card, outside, fullBleed}, true, {0.5});
    const auto moved = ZoomSourceCropRemap::remappedScreenLayout(layout, crop);
    EXPECT_EQ(moved.spans()[0].screenRect, Rect(50, 50, 150, 100));
    EXPECT_FALSE(moved.spans()[1].screenRect);
    EXPECT_FALSE(moved.spans()[2].screenRect);
    EXPECT_TRUE(moved.cinematicTransitions());
    EXPECT_EQ(moved.placementBoundaries(), std::vector<double>{0.5});
}

}  // namespace
}  // namespace doziv
