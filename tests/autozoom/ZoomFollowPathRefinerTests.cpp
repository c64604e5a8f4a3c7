#include "AutoZoom/ZoomFollowPathRefiner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace doziv;
using Refiner = ZoomFollowPathRefiner;

namespace {

const Rect master(0, 0, 1920, 1080);  // at scale 2: crops of 960 × 540, x rails 480…1440

Refiner::Config config(ZoomFollowSpeed speed = ZoomFollowSpeed::cinematic, double lead = 1) {
    return Refiner::Config(0.15, 30, speed, lead);
}

ZoomSegment followSegment(std::vector<ZoomPathKeyframe> keyframes) {
    ZoomSegment segment;
    segment.id = "f";
    segment.start = keyframes.front().t;
    segment.end = keyframes.back().t;
    segment.scale = 2;
    segment.trackingMode = ZoomTrackingMode::follow;
    segment.centerKeyframes = std::move(keyframes);
    return segment;
}

const std::vector<ZoomPathKeyframe> sweep{{0, 500, 540}, {1, 900, 600}, {2, 1300, 500}};

}  // namespace

TEST(ZoomFollowPathRefinerTest, LeadFactorIsAlwaysKeptInRange) {
    struct Row {
        double given, stored;
    };
    for (const Row& row : {Row{1.7, 1}, Row{-0.2, 0}, Row{std::numeric_limits<double>::infinity(), 1},
                           Row{std::numeric_limits<double>::quiet_NaN(), 1}, Row{0.4, 0.4}}) {
        EXPECT_EQ(Refiner::Config::clampedLeadFactor(row.given), row.stored);
        auto c = config(ZoomFollowSpeed::cinematic, row.given);
        EXPECT_EQ(c.leadFactor(), row.stored);
        c.setLeadFactor(row.given);
        EXPECT_EQ(c.leadFactor(), row.stored);
    }
    const auto fresh = config();
    EXPECT_FALSE(fresh.preservesTargetVisibility);
    EXPECT_FALSE(fresh.easesPlannedMoves);
    EXPECT_TRUE(fresh.easesAbruptSpeedChanges);
    for (auto speed : allZoomFollowSpeeds) EXPECT_EQ(zoomFollowSpeedFromRawValue(rawValue(speed)), speed);
    EXPECT_EQ(springOmega(ZoomFollowSpeed::responsive), 12);
    EXPECT_EQ(springOmega(ZoomFollowSpeed::smooth), 8);
    EXPECT_EQ(springOmega(ZoomFollowSpeed::cinematic), 5);
    EXPECT_FALSE(zoomFollowSpeedFromRawValue("Smooth"));
}

TEST(ZoomFollowPathRefinerTest, ResamplesAndChasesWithTheSpring) {
    const auto refined = Refiner::refine(sweep, 2, master, config());
    ASSERT_EQ(refined.size(), 61u);
    EXPECT_EQ(refined.front(), (ZoomPathKeyframe{0, 500, 540}));
    EXPECT_EQ(refined.back().t, 2);
    for (size_t i = 1; i < refined.size(); ++i) {
        EXPECT_NEAR(refined[i].t - refined[i - 1].t, 1.0 / 30, 1e-9);
        EXPECT_GE(refined[i].x, refined[i - 1].x - 1e-9);  // chases forwards, no jump back
        EXPECT_GE(refined[i].x, 480);
        EXPECT_LE(refined[i].x, 1440);
    }
    EXPECT_LT(refined.back().x, 1300);  // the spring lags a moving target

    // Unusable input comes back as it was.
    EXPECT_EQ(Refiner::refine({sweep[0]}, 2, master, config()), std::vector<ZoomPathKeyframe>{sweep[0]});
    EXPECT_EQ(Refiner::refine(sweep, 1, master, config()), sweep);
    EXPECT_EQ(Refiner::refine(sweep, 2, master, Refiner::Config(0.15, 0, ZoomFollowSpeed::smooth, 1)), sweep);
    const std::vector<ZoomPathKeyframe> instant{{1, 500, 540}, {1, 900, 540}};
    EXPECT_EQ(Refiner::refine(instant, 2, master, config()), instant);
}

TEST(ZoomFollowPathRefinerTest, AbsurdTimestampsDoNotDecideTheAllocation) {
    const std::vector<ZoomPathKeyframe> endless{{0, 500, 540}, {1e9, 900, 540}};
    EXPECT_EQ(Refiner::refine(endless, 2, master, config()), endless);
    const std::vector<ZoomPathKeyframe> unending{{0, 500, 540},
                                                 {std::numeric_limits<double>::infinity(), 900, 540}};
    EXPECT_EQ(Refiner::refine(unending, 2, master, config()), unending);
}

TEST(ZoomFollowPathRefinerTest, SegmentsChooseTheirOwnSpeedLeadAndPasses) {
    ZoomSegment still = followSegment(sweep);
    still.trackingMode = ZoomTrackingMode::staticCenter;
    ZoomSegment single = followSegment({sweep[0]});
    ZoomSegment smooth = followSegment(sweep);
    smooth.otherFields["followStyle"] = "smooth";
    ZoomSegment unknown = followSegment(sweep);
    unknown.otherFields["followStyle"] = "brisk";
    ZoomSegment pan = followSegment(sweep);
    pan.pathOrigin = "synthesizedPan";
    ZoomSegment userPan = pan;
    userPan.source = ZoomSegment::Source::user;

    const auto given = config(ZoomFollowSpeed::responsive, 1);
    const auto refined =
        Refiner::refinedSegments({still, single, smooth, unknown, pan, userPan}, master, given);
    ASSERT_EQ(refined.size(), 6u);
    EXPECT_EQ(refined[0], still);
    EXPECT_EQ(refined[1], single);
    EXPECT_EQ(*refined[2].centerKeyframes,
              Refiner::refine(sweep, 2, master, config(ZoomFollowSpeed::smooth, 1)));
    EXPECT_EQ(*refined[3].centerKeyframes, Refiner::refine(sweep, 2, master, given));
    auto panConfig = config(ZoomFollowSpeed::responsive, 0);
    panConfig.preservesTargetVisibility = true;
    panConfig.easesPlannedMoves = true;
    EXPECT_EQ(*refined[4].centerKeyframes, Refiner::refine(sweep, 2, master, panConfig));
    EXPECT_EQ(*refined[5].centerKeyframes,
              Refiner::refine(sweep, 2, master, config(ZoomFollowSpeed::responsive, 0)));
    EXPECT_EQ(refined[4].start, pan.start);
    EXPECT_EQ(refined[4].pathOrigin, pan.pathOrigin);
}

TEST(ZoomFollowPathRefinerTest, PlannedMoveArrivesOnTimeAtRest) {
    // Hold, a 1 s move of 500 px, hold.
    const std::vector<ZoomPathKeyframe> path{{0, 600, 540}, {1, 600, 540}, {2, 1100, 540}, {3, 1100, 540}};
    auto planned = config();
    planned.preservesTargetVisibility = true;
    planned.easesPlannedMoves = true;
    const auto bounds = Refiner::rails(960, 540, master);
    EXPECT_EQ(Refiner::plannedMoves(path, 960, 540, bounds), std::set<size_t>{2});

    const auto refined = Refiner::refine(path, 2, master, planned);
    auto at = [&](double t) {
        for (const auto& k : refined)
            if (std::fabs(k.t - t) < 1e-9) return k;
        ADD_FAILURE() << "no sample at " << t;
        return ZoomPathKeyframe{};
    };
    EXPECT_NEAR(at(1).x, 600, 1e-9);
    EXPECT_NEAR(at(1.5).x, 850, 1e-6);  // from rest: the eased curve's midpoint
    EXPECT_NEAR(at(2).x, 1100, 1e-9);   // on time
    const double arrivalSpeed = (at(2).x - at(2 - 1.0 / 30).x) * 30;
    EXPECT_LT(arrivalSpeed, 0.15 * 500);  // at rest on arrival, the move averaged 500 px/s
    EXPECT_NEAR(at(3).x, 1100, 1e-9);

    // A leg shorter than a quarter second is not planned.
    const std::vector<ZoomPathKeyframe> quick{{0, 600, 540}, {1, 600, 540}, {1.2, 700, 540}, {3, 700, 540}};
    EXPECT_TRUE(Refiner::plannedMoves(quick, 960, 540, bounds).empty());
    // Nor is a move faster than the viewer can follow (960 px in 0.3 s), nor the run it belongs to.
    const std::vector<ZoomPathKeyframe> rushed{
        {0, 480, 540}, {1, 480, 540}, {2, 600, 540}, {2.3, 1440, 540}, {3, 1440, 540}};
    EXPECT_TRUE(Refiner::plannedMoves(rushed, 960, 540, bounds).empty());
    const std::vector<ZoomPathKeyframe> twoLegs{{0, 480, 540}, {1, 600, 540}, {2, 1100, 540}, {3, 1100, 540}};
    EXPECT_EQ(Refiner::plannedMoves(twoLegs, 960, 540, bounds), (std::set<size_t>{1, 2}));
}

TEST(ZoomFollowPathRefinerTest, TargetStaysInsideTheCropWhenItJumps) {
    const std::vector<ZoomPathKeyframe> jump{
        {0, 300, 540}, {0.5, 300, 540}, {0.51, 1700, 540}, {2, 1700, 540}};
    auto visible = config();
    visible.preservesTargetVisibility = true;
    const auto refined = Refiner::refine(jump, 2, master, visible);
    for (const auto& k : refined) {
        const double target = k.t <= 0.5 ? 300 : (k.t >= 0.51 ? 1700 : 300 + (k.t - 0.5) / 0.01 * 1400);
        // The target sits at least 4 % inside the crop edge, as far as the rails allow.
        const double lower = std::min(1440.0, std::max(480.0, target - 480 + 38.4));
        const double upper = std::max(480.0, std::min(1440.0, target + 480 - 38.4));
        EXPECT_GE(k.x, lower - 1e-6) << k.t;
        EXPECT_LE(k.x, upper + 1e-6) << k.t;
    }
}

TEST(ZoomFollowPathRefinerTest, BoundedMotionKeepsToTheSpeedLimitOrLeavesTheAxis) {
    const Refiner::Rails bounds{0, 1000, 0, 1000};
    // Crop 100: a speed limit of 240 px/s and a corridor of ±46 px around the target.
    const std::vector<ZoomPathKeyframe> fast{{0, 100, 500}, {1, 100, 500}, {2, 400, 500}};
    const std::vector<ZoomPathKeyframe> targets{{0, 100, 500}, {1, 100, 500}, {2, 350, 500}};
    const auto bounded = Refiner::boundedVisibleMotion(fast, targets, 100, 100, bounds);
    ASSERT_EQ(bounded.size(), 3u);
    EXPECT_EQ(bounded[0].x, 100);
    EXPECT_EQ(bounded[1].x, 100);
    EXPECT_EQ(bounded[2].x, 340);
    EXPECT_EQ(bounded[2].y, 500);

    // A corridor that cannot be followed at the limit keeps the path.
    const std::vector<ZoomPathKeyframe> far{{0, 100, 500}, {1, 100, 500}, {2, 500, 500}};
    EXPECT_EQ(Refiner::boundedVisibleMotion(far, far, 100, 100, bounds), far);

    const auto [lower, upper] = Refiner::visibilityCorridor({100, 10, 995}, 100, 50, 950);
    EXPECT_EQ(lower, (std::vector<double>{54, 50, 949}));
    EXPECT_EQ(upper, (std::vector<double>{146, 56, 950}));
}

TEST(ZoomFollowPathRefinerTest, SharpSpeedChangeBecomesAShortHermiteSpan) {
    std::vector<double> times, values;
    for (int i = 0; i <= 10; ++i) {
        times.push_back(i / 10.0);
        values.push_back(i <= 5 ? 0 : (i - 5) * 100.0);  // at rest, then 1000 px/s
    }
    const auto eased = Refiner::easedAxis(times, values, values, 1000, -10000, 10000);
    ASSERT_EQ(eased.size(), values.size());
    EXPECT_NE(eased, values);
    auto kink = [&](const std::vector<double>& v) {
        double worst = 0;
        for (size_t i = 1; i + 1 < v.size(); ++i)
            worst = std::max(worst, std::fabs((v[i + 1] - v[i]) - (v[i] - v[i - 1])) / 0.1);
        return worst;
    };
    EXPECT_LT(kink(eased), 0.8 * kink(values));
    for (size_t i = 0; i < values.size(); ++i) {
        if (times[i] < 0.2 - 1e-9 || times[i] > 0.8 + 1e-9) {
            EXPECT_EQ(eased[i], values[i]) << i;  // at most 0.6 s
        }
        EXPECT_GE(eased[i], values[i] - 1000 / 2.0);
    }
    // The gentlest admissible span wins: 0.3 s to 0.7 s (0.2 s to 0.8 s is a hair over 0.6 s in binary).
    EXPECT_NEAR(eased[5], 50, 1e-9);
    EXPECT_NEAR(eased[4], 12.5, 1e-9);
    EXPECT_EQ(eased[7], 200);
    // Two samples cannot be eased.
    EXPECT_EQ(Refiner::easedAxis({0, 1}, {0, 5000}, {0, 5000}, 100, 0, 10000),
              (std::vector<double>{0, 5000}));
}
