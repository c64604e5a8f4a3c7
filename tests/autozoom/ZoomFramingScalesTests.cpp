#include "AutoZoom/ZoomFramingScales.h"

#include <gtest/gtest.h>

#include <limits>

using namespace doziv;

namespace {

const Rect master(0, 0, 1920, 1080);
const double notANumber = std::numeric_limits<double>::quiet_NaN();

ZoomSegment zoom(std::string id, double start, double end, std::string motion = "soft", double scale = 2) {
    ZoomSegment segment;
    segment.id = std::move(id);
    segment.start = start;
    segment.end = end;
    segment.scale = scale;
    segment.center = {960, 540};
    segment.otherFields["motion"] = motion;
    return segment;
}

}  // namespace

TEST(ZoomFramingScalesTest, FitSnapsOntoTheLadder) {
    struct Row {
        double fit, peak, expected;
    };
    for (const Row& row :
         {Row{1.75, 2.5, 1.8}, Row{1.6, 2.5, 1.5}, Row{1.2, 2.5, 1.2}, Row{3.0, 2.5, 2.5}, Row{2.1, 2.5, 2.2},
          Row{2.1, 2.0, 2.0}, Row{notANumber, 2.5, 2.5}, Row{1.6, 0, 0}}) {
        EXPECT_DOUBLE_EQ(ZoomFramingScales::fittedScaleOnLadder(row.fit, row.peak), row.expected)
            << row.fit << " peak " << row.peak;
    }
    struct Constrained {
        double preferred, hard, peak, expected;
    };
    for (const Constrained& row :
         {Constrained{3, 5, 2.5, 2.5}, Constrained{1.0, 5, 2.5, 1.2}, Constrained{2, 0.9, 2.5, 1},
          Constrained{2, 1.1, 2.5, 1.1}, Constrained{notANumber, 5, 2.5, 1}, Constrained{2, 5, 0.8, 1}}) {
        EXPECT_DOUBLE_EQ(ZoomFramingScales::constrainedFramingScale(row.preferred, row.hard, row.peak),
                         row.expected)
            << row.preferred << " / " << row.hard << " / " << row.peak;
    }
}

TEST(ZoomFramingScalesTest, TargetsFitWithTheirMargins) {
    struct Row {
        Rect target;
        double expected;
    };
    // The field's height decides: 30 px reaches the peak, 400 px prefers 1.93 and snaps down to 1.8.
    for (const Row& row : {Row{Rect(100, 100, 300, 30), 2.5}, Row{Rect(100, 100, 300, 400), 1.8},
                           Row{Rect(100, 100, 1800, 30), 2.5}, Row{Rect(100, 100, 0, 30), 1},
                           Row{Rect(notANumber, 100, 300, 30), 1}, Row{Rect(3000, 100, 300, 30), 1}}) {
        EXPECT_DOUBLE_EQ(ZoomFramingScales::fieldFramingScale(row.target, master, 2.5), row.expected)
            << row.target.debugDescription();
    }
    EXPECT_DOUBLE_EQ(ZoomFramingScales::menuFramingScale(Rect(800, 400, 200, 300), master, 2.2), 2.2);
    EXPECT_DOUBLE_EQ(ZoomFramingScales::windowFramingScale(Rect(0, 0, 1920, 1080), master, 2.2), 1);
    // Fit 1.54 over the margin 1.2 is below every rung: the fit itself.
    EXPECT_DOUBLE_EQ(ZoomFramingScales::windowFramingScale(Rect(0, 0, 1200, 700), master, 2.2),
                     1080.0 / 700 / 1.2);
    EXPECT_DOUBLE_EQ(ZoomFramingScales::menuFramingScale(Rect(0, 0, 0, 0), master, 2.2), 1);
}

TEST(ZoomFramingScalesTest, WideFieldsAreFramedFromTheirLeftEdgeAndFollowTheCaret) {
    // Scale 2 gives a crop 960 wide with a margin of 57.6.
    struct Row {
        Rect field;
        std::optional<double> anchor;
        double x;
    };
    for (const Row& row :
         {Row{Rect(100, 500, 300, 40), std::nullopt, 250}, Row{Rect(100, 500, 1000, 40), std::nullopt, 522.4},
          Row{Rect(100, 500, 1000, 40), 1050.0, 627.6}, Row{Rect(100, 500, 1000, 40), 1500.0, 522.4},
          Row{Rect(100, 500, 1000, 40), 300.0, 522.4}}) {
        const Point center = ZoomFramingScales::fieldFramingCenter(row.field, 2, master, row.anchor);
        EXPECT_NEAR(center.x, row.x, 1e-9) << row.field.debugDescription();
        EXPECT_EQ(center.y, 520);
    }
    EXPECT_EQ(ZoomFramingScales::fieldFramingCenter(Rect(100, 500, 1000, 40), 0, master, std::nullopt).x,
              600);
}

TEST(ZoomFramingScalesTest, RetainedFractionCountsLegacyPoints) {
    const auto pixels = ZoomCaptureInfo::make(ZoomCaptureInfo::CaptureMode::display, 1, master, 1920, 1080);
    const auto points =
        ZoomCaptureInfo::make(ZoomCaptureInfo::CaptureMode::display, 1, Rect(0, 0, 960, 540), 1920, 1080);
    EXPECT_DOUBLE_EQ(ZoomFramingScales::clampRetainedFraction(Rect(0, 0, 100, 50), 200, 50, pixels), 0.5);
    EXPECT_DOUBLE_EQ(ZoomFramingScales::clampRetainedFraction(Rect(0, 0, 100, 50), 100, 25, points), 0.5);
    EXPECT_EQ(ZoomFramingScales::clampRetainedFraction(Rect(0, 0, 100, 50), 0, 25, pixels), 0);
    EXPECT_EQ(ZoomFramingScales::clampRetainedFraction(Rect(0, 0, 100, 50), notANumber, 25, pixels), 0);
}

TEST(ZoomFramingScalesTest, RampsByStyleAndLength) {
    struct Row {
        std::string motion;
        ZoomMotionStyle fallback;
        double duration, in, out;
    };
    for (const Row& row : {Row{"smooth", ZoomMotionStyle::soft, 0.35, 0.15, 0.2},
                           Row{"soft", ZoomMotionStyle::cinematic, 2, 0.3, 0.4},
                           Row{"cinematic", ZoomMotionStyle::soft, 1, 0.8 * 0.8 / 1.8, 0.8 / 1.8},
                           Row{"cinematic", ZoomMotionStyle::soft, 3, 0.8, 1.0},
                           Row{"Cinematic", ZoomMotionStyle::smooth, 0.7, 0.3, 0.4},
                           Row{"unknown", ZoomMotionStyle::cinematic, 2.25, 0.8, 1.0}}) {
        const auto ramps =
            ZoomFramingScales::rampDurations(zoom("a", 10, 10 + row.duration, row.motion), row.fallback);
        EXPECT_NEAR(ramps.rampIn, row.in, 1e-12) << row.motion << " " << row.duration;
        EXPECT_NEAR(ramps.rampOut, row.out, 1e-12) << row.motion << " " << row.duration;
    }
    EXPECT_NEAR(
        ZoomFramingScales::intrinsicRampDurations(zoom("a", 0, 1, "cinematic"), ZoomMotionStyle::soft).rampIn,
        0.356, 0.0005);
    EXPECT_DOUBLE_EQ(
        ZoomFramingScales::handedExitRampIn(zoom("a", 0, 0.5, "cinematic"), ZoomMotionStyle::soft), 0.4);
    EXPECT_DOUBLE_EQ(ZoomFramingScales::handedExitRampIn(zoom("a", 0, 0.2, "soft"), ZoomMotionStyle::soft),
                     0.2);
}

TEST(ZoomFramingScalesTest, HandOffsShapeTheRamps) {
    auto receiving = zoom("to", 10, 13);
    receiving.incomingTypingHandoff = ZoomTypingHandoff{"from", "to", 9.6, 10, 10.5, std::nullopt, false};
    auto ramps = ZoomFramingScales::rampDurations(receiving, ZoomMotionStyle::soft);
    EXPECT_EQ(ramps.rampIn, 0.5);  // exactly up to the hand-off's end
    EXPECT_EQ(ramps.rampOut, 0.4);

    auto leaving = zoom("from", 10, 13);
    leaving.typingHandoff = ZoomTypingHandoff{"from", "next", 12.2, 12.5, 12.8, std::nullopt, false};
    ramps = ZoomFramingScales::rampDurations(leaving, ZoomMotionStyle::soft);
    EXPECT_EQ(ramps.rampIn, 0.3);
    EXPECT_NEAR(ramps.rampOut, 0.8, 1e-12);

    // A hand-off that names another segment does not count.
    auto stranger = zoom("other", 10, 13);
    stranger.incomingTypingHandoff = receiving.incomingTypingHandoff;
    EXPECT_EQ(ZoomFramingScales::rampDurations(stranger, ZoomMotionStyle::soft),
              ZoomFramingScales::intrinsicRampDurations(stranger, ZoomMotionStyle::soft));

    // A cinematic zoom that received a stationary hand-off keeps its whole budget for the ramp-out.
    auto still = zoom("to", 10, 11, "cinematic");
    still.incomingTypingHandoff = ZoomTypingHandoff{"from", "to", 9.8, 10, 10.2, std::nullopt, true};
    ramps = ZoomFramingScales::rampDurations(still, ZoomMotionStyle::soft);
    EXPECT_NEAR(ramps.rampIn, 0.2, 1e-12);
    EXPECT_NEAR(ramps.rampOut, 0.8, 1e-12);
}

TEST(ZoomFramingScalesTest, TrailingZoomIsNotCutOffByTheEnd) {
    struct Row {
        double lastAction, expectedEnd;
        std::optional<double> cutoff;
    };
    // Video 10 s, inactivity 1 s, zoom-out 0.8 s, the last zoom runs past the end.
    for (const Row& row : {Row{8, 9.8, 8.0}, Row{8.5, 10, 8.5}, Row{9, 12, 9.0}, Row{10, 12, std::nullopt},
                           Row{notANumber, 12, std::nullopt}}) {
        auto result = ZoomFramingScales::endingTrailingZoom({zoom("a", 1, 3), zoom("b", 7, 12)},
                                                            row.lastAction, 1, 0.8, 10);
        EXPECT_NEAR(result.segments[1].end, row.expectedEnd, 1e-12) << row.lastAction;
        EXPECT_EQ(result.segments[0].end, 3);
        EXPECT_EQ(result.steeringCutoff, row.cutoff) << row.lastAction;
    }
    auto user = zoom("b", 7, 12);
    user.source = ZoomSegment::Source::user;
    auto hold = zoom("b", 7, 12);
    hold.otherFields["rule"] = "hold";
    auto unzoomed = zoom("b", 7, 12, "soft", 1);
    for (const auto& last : {user, hold, unzoomed}) {
        const auto result = ZoomFramingScales::endingTrailingZoom({last}, 8, 1, 0.8, 10);
        EXPECT_EQ(result.segments[0].end, 12);
        EXPECT_FALSE(result.steeringCutoff);
    }
}
