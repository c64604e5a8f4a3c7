#include "AutoZoom/ZoomCropEvaluator.h"
#include "AutoZoom/ZoomSegmentTimeIndex.h"
#include "AutoZoom/ZoomTypingHandoffPlanner.h"
#include "Video/ZoomMotionEasing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace doziv;

namespace {

const Rect master(0, 0, 1920, 1080);
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

ZoomSegment zoom(std::string id, double start, double end, std::string motion = "soft", double scale = 2,
                 ZoomPoint center = {960, 540}) {
    ZoomSegment segment;
    segment.id = std::move(id);
    segment.start = start;
    segment.end = end;
    segment.scale = scale;
    segment.center = center;
    segment.otherFields["motion"] = motion;
    segment.otherFields["rule"] = "field";
    return segment;
}

ZoomSegment follow(std::string id, double start, double end, std::vector<ZoomPathKeyframe> keyframes) {
    auto segment = zoom(std::move(id), start, end);
    segment.trackingMode = ZoomTrackingMode::follow;
    segment.centerKeyframes = std::move(keyframes);
    return segment;
}

void expectRect(const Rect& actual, const Rect& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
    EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

Rect crop(double t, const std::vector<ZoomSegment>& segments, ZoomMotionStyle motion = ZoomMotionStyle::soft,
          bool reduceMotion = false) {
    return ZoomCropEvaluator::cropRect(t, segments, master, motion, reduceMotion);
}

}  // namespace

TEST(ZoomCropEvaluatorTest, PhasesOfOneZoom) {
    const std::vector<ZoomSegment> one{zoom("a", 1, 3)};
    struct Row {
        double t;
        Rect expected;
    };
    const Rect target(480, 270, 960, 540);
    const Rect halfway(240, 135, 1440, 810);
    for (const Row& row : {Row{0.5, master}, Row{1, master}, Row{1.15, halfway}, Row{1.3, target},
                           Row{2, target}, Row{2.8, halfway}, Row{3, master}, Row{4, master}}) {
        expectRect(crop(row.t, one), row.expected);
    }
    EXPECT_EQ(crop(2, {}), master);
    // A ramp-out of zero (the hand-off reached the end) still gives the master at the exact end.
    auto handed = zoom("a", 1, 3);
    handed.typingHandoff = ZoomTypingHandoff{"a", "elsewhere", 3, 3.2, 3.5, std::nullopt, false};
    expectRect(crop(2.999, {handed}), target);
    EXPECT_EQ(crop(3, {handed}), master);
}

TEST(ZoomCropEvaluatorTest, FirstContainingSegmentDecides) {
    const auto left = zoom("a", 0, 10, "soft", 2, {0, 0});
    const auto right = zoom("b", 4, 6, "soft", 3, {1920, 1080});
    expectRect(crop(5, {left, right}), Rect(0, 0, 960, 540));
    expectRect(crop(5, {right, left}), Rect(1280, 720, 640, 360));
}

TEST(ZoomCropEvaluatorTest, RefusedSegmentsNeverReachTheMath) {
    const auto good = zoom("good", 0, 10, "soft", 2, {0, 0});
    std::vector<ZoomSegment> bad{zoom("notANumber", notANumber, 10),
                                 zoom("infinity", 0, infinity),
                                 zoom("backwards", 6, 4),
                                 zoom("empty", 5, 5),
                                 zoom("zero", 0, 10, "soft", 0),
                                 zoom("below", 0, 10, "soft", 0.5),
                                 zoom("nanScale", 0, 10, "soft", notANumber),
                                 zoom("nanCenter", 0, 10, "soft", 2, {notANumber, 5})};
    for (const auto& segment : bad) {
        const auto reason = ZoomCropEvaluator::refusalReason(segment);
        ASSERT_TRUE(reason) << segment.id;
        EXPECT_FALSE(reason->empty());
        const Rect alone = crop(5, {segment});
        EXPECT_EQ(alone, master) << segment.id;
        expectRect(crop(5, {segment, good}), Rect(0, 0, 960, 540));
    }
    EXPECT_FALSE(ZoomCropEvaluator::refusalReason(good));
}

TEST(ZoomCropEvaluatorTest, StyleFromTheSegmentRampsWithTheCallersFallback) {
    // "Cinematic" names no style: the caller's cinematic shapes and times it (0.8 s ramp-in).
    const auto misspelt = zoom("a", 0, 10, "Cinematic", 2, {0, 540});
    const Rect ramping = crop(0.4, {misspelt}, ZoomMotionStyle::cinematic);
    EXPECT_EQ(ramping.minX(), 0);  // glued to the edge the target touches
    // Halfway the spring has overshot the target a little.
    EXPECT_LT(ramping.width(), 960);
    EXPECT_GT(crop(0.1, {misspelt}, ZoomMotionStyle::cinematic).width(), 960);
    expectRect(crop(0.8, {misspelt}, ZoomMotionStyle::cinematic), Rect(0, 270, 960, 540));
    // The same segment under a soft caller ramps in 0.3 s.
    expectRect(crop(0.3, {misspelt}, ZoomMotionStyle::soft), Rect(0, 270, 960, 540));
}

TEST(ZoomCropEvaluatorTest, CinematicRampsGlueToEdgesAndSkipNonZooms) {
    const auto leftEdge = zoom("a", 0, 10, "cinematic", 2, {100, 540});
    const auto none = zoom("b", 0, 10, "cinematic", 1);
    for (double t = 0; t < 0.8; t += 0.05) {
        const Rect in = crop(t, {leftEdge});
        EXPECT_EQ(in.minX(), 0) << t;
        EXPECT_NEAR(in.width() / in.height(), 1920.0 / 1080.0, 1e-9);
        EXPECT_EQ(crop(t, {none}), master) << t;
        EXPECT_EQ(crop(9 + t, {leftEdge}).minX(), 0) << t;
        EXPECT_EQ(crop(9 + t, {none}), master) << t;
    }
    // The zoom moves geometrically: its scale at eased progress u is 2^u.
    const double u = ZoomMotionEasing::zoomIn(0.5, ZoomMotionStyle::cinematic);
    EXPECT_NEAR(1920 / crop(0.4, {leftEdge}).width(), std::pow(2.0, u), 1e-9);
}

TEST(ZoomCropEvaluatorTest, ReduceMotionKeepsRampsLinearAndTheCentreFixed) {
    const auto path = follow("a", 0, 10, {{0, 200, 540}, {10, 1700, 540}});
    // Linear ramp: at a quarter of the ramp-in the rect is a quarter of the way.
    const Rect quarter =
        ZoomCropEvaluator::cropRect(0.075, {zoom("a", 0, 10)}, master, ZoomMotionStyle::soft, true);
    expectRect(quarter, Rect(120, 67.5, 1680, 945));
    expectRect(ZoomCropEvaluator::cropRect(5, {path}, master, ZoomMotionStyle::soft, true),
               Rect(480, 270, 960, 540));
    // Without it the path moves the centre (the plateau time is held inside the hold phase).
    expectRect(crop(5, {path}), Rect(470, 270, 960, 540));
    EXPECT_EQ(ZoomCropEvaluator::centerPoint(5, path, master, false).x, 950);
    EXPECT_EQ(ZoomCropEvaluator::centerPoint(5, path, master, true).x, 960);
}

TEST(ZoomCropEvaluatorTest, FramingFragmentsGovernTheirSpan) {
    auto segment = zoom("a", 0, 10);
    segment.otherFields["framingPathFragments"] =
        Json::array({Json{{"start", 2},
                          {"end", 6},
                          {"keyframes", Json::array({Json{{"t", 2}, {"x", 600}, {"y", 540}},
                                                     Json{{"t", 6}, {"x", 600}, {"y", 540}}})}}});
    expectRect(crop(4, {segment}), Rect(120, 270, 960, 540));
    expectRect(crop(8, {segment}), Rect(480, 270, 960, 540));  // outside the fragment: the segment's centre
    expectRect(ZoomCropEvaluator::cropRect(4, {segment}, master, ZoomMotionStyle::soft, true),
               Rect(480, 270, 960, 540));
}

TEST(ZoomCropEvaluatorTest, CropsShiftInsideTheMasterAndNeverShrink) {
    struct Row {
        Point center;
        double scale;
        Rect expected;
    };
    for (const Row& row :
         {Row{{0, 0}, 2, Rect(0, 0, 960, 540)}, Row{{1920, 1080}, 2, Rect(960, 540, 960, 540)},
          Row{{960, 540}, 4, Rect(720, 405, 480, 270)}, Row{{100, 1000}, 1, master},
          Row{{960, 540}, 0.5, Rect(-1920, -1080, 3840, 2160)}}) {
        expectRect(ZoomCropEvaluator::cropRect(row.center, row.scale, master), row.expected);
    }
    EXPECT_EQ(ZoomCropEvaluator::interpolateRect(master, Rect(0, 0, 10, 10), -1), master);
    EXPECT_EQ(ZoomCropEvaluator::interpolateRect(master, Rect(0, 0, 10, 10), 2), Rect(0, 0, 10, 10));
    EXPECT_EQ(ZoomCropEvaluator::interpolateRect(master, Rect(0, 0, 10, 10), notANumber), master);
}

TEST(ZoomCropEvaluatorTest, HermitePathsNeverOvershoot) {
    const std::vector<ZoomPathKeyframe> upDown{{0, 0, 500}, {1, 100, 500}, {2, 0, 500}};
    // Harmonic-mean tangents: the first interval at s = 0.5 with tangents 100 and 0 gives 62.5.
    EXPECT_DOUBLE_EQ(ZoomCropEvaluator::interpolatedCenter(0.5, upDown, master).x, 62.5);
    EXPECT_DOUBLE_EQ(ZoomCropEvaluator::interpolatedCenter(1.5, upDown, master).x, 62.5);
    for (double t = 0; t <= 2; t += 0.01)
        EXPECT_LE(ZoomCropEvaluator::interpolatedCenter(t, upDown, master).x, 100);
    // Flat at the turning keyframe: symmetric and below the peak on both sides.
    EXPECT_DOUBLE_EQ(ZoomCropEvaluator::interpolatedCenter(0.99, upDown, master).x,
                     ZoomCropEvaluator::interpolatedCenter(1.01, upDown, master).x);

    struct Row {
        double t;
        std::vector<ZoomPathKeyframe> keyframes;
        Point expected;
    };
    for (const Row& row : {Row{5, {}, {960, 540}}, Row{-1, {{0, 10, 20}, {1, 30, 40}}, {10, 20}},
                           Row{9, {{0, 10, 20}, {1, 30, 40}}, {30, 40}}, Row{0.5, {{0, 10, 20}}, {10, 20}},
                           Row{0.5, {{0, 10, 20}, {1, 30, 40}}, {20, 30}},
                           Row{0.5, {{0, 10, 20}, {0, 30, 40}, {1, 50, 60}}, {42.5, 52.5}},
                           Row{0.2, {{0, -500, 20}, {0.1, -500, 20}, {0.3, -500, 5000}}, {0, 1080}},
                           Row{3, {{0, 0, 0}, {1, 10, 10}, {2, 20, 20}, {3, 5000, -10}}, {1920, 0}}}) {
        const Point p = ZoomCropEvaluator::interpolatedCenter(row.t, row.keyframes, master);
        EXPECT_NEAR(p.x, row.expected.x, 1e-9) << row.t;
        EXPECT_NEAR(p.y, row.expected.y, 1e-9) << row.t;
    }

    EXPECT_TRUE(ZoomCropEvaluator::validInterpolationPath({}));
    EXPECT_TRUE(ZoomCropEvaluator::validInterpolationPath({{0, 1, 1}}));
    EXPECT_FALSE(ZoomCropEvaluator::validInterpolationPath({{0, 1, 1}, {0, 2, 2}}));
    EXPECT_FALSE(ZoomCropEvaluator::validInterpolationPath({{0, 1, 1}, {1, notANumber, 2}}));
}

TEST(ZoomTypingHandoffCrop, PairHoldsThenPansToTheReceivingFraming) {
    auto from = zoom("from", 0, 5, "soft", 2, {480, 540});
    auto to = zoom("to", 5, 10, "soft", 2, {1440, 540});
    const ZoomTypingHandoff handoff{"from", "to", 4.6, 5, 5.3, std::nullopt, false};
    from.typingHandoff = handoff;
    to.incomingTypingHandoff = handoff;
    const std::vector<ZoomSegment> pair{from, to};
    const Rect leaving(0, 270, 960, 540);
    const Rect receiving(960, 270, 960, 540);
    expectRect(crop(4.8, pair), leaving);  // hand-off running, before the pan: the held leaving framing
    expectRect(crop(5.15, pair), Rect(480, 270, 960, 540));  // smootherstep of a half is a half
    expectRect(crop(5.3, pair), receiving);
    expectRect(crop(7, pair), receiving);
    expectRect(crop(5.06, pair), Rect(960 * (0.2 * 0.2 * 0.2 * (0.2 * (6 * 0.2 - 15) + 10)), 270, 960, 540));
    expectRect(ZoomCropEvaluator::cropRect(5.06, pair, master, ZoomMotionStyle::soft, true),
               Rect(192, 270, 960, 540));
    ASSERT_TRUE(ZoomTypingHandoffPlanner::active(5, pair));
    EXPECT_EQ(ZoomTypingHandoffPlanner::active(5, pair)->to, &pair[1]);

    // A receiving side that differs in any field is no pair: the containing segment alone decides.
    auto differs = pair;
    differs[1].incomingTypingHandoff->panStart = 4.9;
    EXPECT_FALSE(ZoomTypingHandoffPlanner::active(5.15, differs));
    expectRect(crop(4.8, differs),
               ZoomCropEvaluator::activeSegmentCrop(4.8, differs[0], master, ZoomMotionStyle::soft, false));
    // A pan start before adoption starts the pan earlier.
    auto early = pair;
    early[0].typingHandoff->panStart = 4.7;
    early[1].incomingTypingHandoff->panStart = 4.7;
    EXPECT_GT(crop(4.8, early).minX(), 0);
}

TEST(ZoomTypingHandoffCrop, SameCropWithinHalfAPixel) {
    const auto a = zoom("a", 0, 5, "soft", 2, {960, 540});
    EXPECT_TRUE(ZoomTypingHandoffPlanner::holdsSameCrop(a, zoom("b", 5, 9, "soft", 2, {960.4, 540}), master));
    EXPECT_FALSE(
        ZoomTypingHandoffPlanner::holdsSameCrop(a, zoom("b", 5, 9, "soft", 2, {960.6, 540}), master));
    EXPECT_FALSE(
        ZoomTypingHandoffPlanner::holdsSameCrop(a, zoom("b", 5, 9, "soft", 2.1, {960, 540}), master));
    EXPECT_FALSE(ZoomTypingHandoffPlanner::holdsSameCrop(a, follow("b", 5, 9, {{5, 960, 540}, {9, 960, 540}}),
                                                         master));
}

TEST(ZoomSegmentTimeIndexTest, ClosedIntervalsAndThePrefixMaximum) {
    const std::vector<ZoomSegment> segments{zoom("a", 0, 2), zoom("b", 1, 1.5)};
    const ZoomSegmentTimeIndex index(segments);
    EXPECT_EQ(index.indices(1.75, 1.75), std::vector<int64_t>{0});
    EXPECT_EQ(index.indices(3, 3), std::vector<int64_t>{});
    EXPECT_EQ(index.indices(1.5, 1.5), (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(index.indices(2, 2), std::vector<int64_t>{0});
    EXPECT_EQ(index.indices(-1, 0), std::vector<int64_t>{0});
    EXPECT_EQ(index.prefixMaxEnd(), (std::vector<double>{2, 2}));
    ASSERT_EQ(index.segments(1.2, segments).size(), 2u);
    EXPECT_EQ(index.segments(1.2, {segments[0]}).size(), 1u);  // an index outside the array is skipped

    auto handed = zoom("c", 5, 6);
    handed.incomingTypingHandoff = ZoomTypingHandoff{"b", "c", 4, 4.5, 5.3, std::nullopt, false};
    const std::vector<ZoomSegment> mixed{zoom("n", notANumber, 1), zoom("a", 0, 2), handed,
                                         zoom("i", 3, infinity)};
    const ZoomSegmentTimeIndex other(mixed);
    EXPECT_EQ(other.unbounded(), (std::vector<int64_t>{0, 3}));
    EXPECT_EQ(other.indices(100, 100), (std::vector<int64_t>{0, 3}));
    EXPECT_EQ(other.indices(4.2, 4.2), (std::vector<int64_t>{0, 2, 3}));
    EXPECT_EQ(other.indices(1, 4.2), (std::vector<int64_t>{0, 1, 2, 3}));
}

TEST(ZoomSegmentTimeIndexTest, SameAnswersAsTheLinearScan) {
    std::mt19937 random(20261218);
    std::uniform_real_distribution<double> when(0, 100);
    std::uniform_real_distribution<double> length(0.05, 12);
    std::uniform_real_distribution<double> place(-100, 2100);
    std::uniform_int_distribution<int> pick(0, 19);
    const std::vector<std::string> motions{"soft", "smooth", "cinematic", "other"};
    for (int round = 0; round < 40; ++round) {
        std::vector<ZoomSegment> segments;
        const int count = 1 + pick(random) * 3;
        for (int i = 0; i < count; ++i) {
            const double start = when(random);
            auto segment = zoom("s" + std::to_string(i), start, start + length(random),
                                motions[static_cast<size_t>(pick(random)) % motions.size()],
                                1 + pick(random) / 8.0, {place(random), place(random)});
            if (pick(random) == 0) segment.start = notANumber;
            if (pick(random) == 1) segment.end = segment.start - 1;
            segments.push_back(std::move(segment));
        }
        // Well-formed hand-offs between neighbours now and then.
        for (size_t i = 0; i + 1 < segments.size(); ++i) {
            if (pick(random) > 2 || !std::isfinite(segments[i].start)) continue;
            const double at = segments[i].end;
            const ZoomTypingHandoff handoff{segments[i].id, segments[i + 1].id, at - 0.4,         at,
                                            at + 0.3,       std::nullopt,       pick(random) == 0};
            segments[i].typingHandoff = handoff;
            segments[i + 1].incomingTypingHandoff = handoff;
        }
        const ZoomSegmentTimeIndex index(segments);
        for (int probe = 0; probe < 200; ++probe) {
            // Every fifth probe sits exactly on a segment's bound.
            double t = when(random);
            const auto& bound = segments[static_cast<size_t>(probe) % segments.size()];
            if (probe % 5 == 0 && std::isfinite(bound.start) && std::isfinite(bound.end))
                t = probe % 10 == 0 ? bound.start : bound.end;
            std::vector<int64_t> linear;
            for (size_t i = 0; i < segments.size(); ++i) {
                const auto& s = segments[i];
                double start = s.start, end = s.end;
                for (const auto* h : {&s.typingHandoff, &s.incomingTypingHandoff}) {
                    if (!*h) continue;
                    start = std::min(start, (*h)->start);
                    end = std::max(end, (*h)->end);
                }
                if (!std::isfinite(start) || !std::isfinite(end) || (start <= t && t <= end))
                    linear.push_back(static_cast<int64_t>(i));
            }
            ASSERT_EQ(index.indices(t, t), linear) << "round " << round << " t " << t;
            for (bool reduce : {false, true}) {
                const Rect plain =
                    ZoomCropEvaluator::cropRect(t, segments, master, ZoomMotionStyle::cinematic, reduce);
                const Rect indexed = ZoomCropEvaluator::cropRect(t, segments, index, master,
                                                                 ZoomMotionStyle::cinematic, reduce);
                ASSERT_EQ(plain, indexed) << "round " << round << " t " << t;
            }
        }
    }
}
