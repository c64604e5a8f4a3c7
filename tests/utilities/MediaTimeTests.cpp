#include "Utilities/MediaTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace doziv;
using R = MediaTime::Rounding;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

bool rounded(const MediaTime& t) {
    return (t.flags & MediaTime::HasBeenRounded) != 0;
}

// Exact representation, not rational equality: the timescale the result lands on matters.
void expectExactly(const MediaTime& t, int64_t value, int32_t timescale) {
    EXPECT_TRUE(t.isNumeric()) << t.debugDescription();
    EXPECT_EQ(t.value, value) << t.debugDescription();
    EXPECT_EQ(t.timescale, timescale) << t.debugDescription();
}

}  // namespace

struct ArithmeticCase {
    MediaTime a, b;
    bool subtract;
    int64_t value;
    int32_t timescale;
    bool rounded;
};

TEST(MediaTime, ArithmeticOnMixedTimescales) {
    const std::vector<ArithmeticCase> cases = {
        {{100, 600}, {200, 600}, false, 300, 600, false},  // same timescale: direct
        {{1, 2}, {1, 3}, false, 5, 6, false},              // least common multiple
        {{1, 2}, {1, 3}, true, 1, 6, false},
        {{1, 30}, {1, 600}, false, 21, 600, false},
        {{1024, 44100}, {1, 48000}, false, 163840 + 147, 7056000, false},
        // lcm(600000, 1e9) = 3e9 does not fit in int32: the larger timescale, rounded once
        {{1, 600000}, {0, 1000000000}, false, 1667, 1000000000, true},
        {{1, 600000}, {1, 1000000000}, true, 1666, 1000000000, true},
        {{-1, 600000}, {0, 1000000000}, false, -1667, 1000000000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.debugDescription() + (c.subtract ? " - " : " + ") + c.b.debugDescription());
        const MediaTime result = c.subtract ? c.a - c.b : c.a + c.b;
        expectExactly(result, c.value, c.timescale);
        EXPECT_EQ(rounded(result), c.rounded);
    }
}

TEST(MediaTime, RoundedFlagPropagatesThroughArithmetic) {
    MediaTime roundedTime = MediaTime::fromSeconds(1.0 / 7.0, 600);
    ASSERT_TRUE(rounded(roundedTime));
    EXPECT_TRUE(rounded(roundedTime + MediaTime(1, 600)));
    EXPECT_FALSE(rounded(MediaTime(1, 600) + MediaTime(1, 600)));
}

TEST(MediaTime, OverflowSaturatesToInfinity) {
    EXPECT_TRUE((MediaTime(kMax, 1) + MediaTime(1, 1)).isPositiveInfinity());
    EXPECT_TRUE((MediaTime(kMin, 1) - MediaTime(1, 1)).isNegativeInfinity());
    EXPECT_TRUE((MediaTime(kMax, 3) + MediaTime(kMax, 2)).isPositiveInfinity());
    EXPECT_TRUE(MediaTime(kMax, 1).multiply(2).isPositiveInfinity());
    EXPECT_TRUE(MediaTime(kMax, 1).multiply(-2).isNegativeInfinity());
    EXPECT_TRUE(MediaTime(kMax, 1).convertScale(1000).isPositiveInfinity());
}

TEST(MediaTime, NonNumericOperands) {
    const MediaTime five(5, 1), inv = MediaTime::invalid(), pinf = MediaTime::positiveInfinity(),
                                ninf = MediaTime::negativeInfinity(), indef = MediaTime::indefinite();
    struct Case {
        MediaTime result;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {inv + five, "{INVALID}"},
        {five + inv, "{INVALID}"},
        {inv - inv, "{INVALID}"},
        {pinf + ninf, "{INVALID}"},
        {pinf - pinf, "{INVALID}"},
        {ninf - ninf, "{INVALID}"},
        {pinf + pinf, "{+INFINITY}"},
        {pinf - ninf, "{+INFINITY}"},
        {pinf + five, "{+INFINITY}"},
        {five - pinf, "{-INFINITY}"},
        {ninf + five, "{-INFINITY}"},
        {indef + five, "{INDEFINITE}"},
        {five - indef, "{INDEFINITE}"},
        {indef + indef, "{INDEFINITE}"},
        {pinf + indef, "{+INFINITY}"},
        {indef - pinf, "{-INFINITY}"},
        {inv + indef, "{INVALID}"},
        {pinf.multiply(-3), "{-INFINITY}"},
        {ninf.multiply(-3), "{+INFINITY}"},
        {indef.multiply(2), "{INDEFINITE}"},
        {pinf.multiplyByRatio(1, -2), "{-INFINITY}"},
        {five.multiplyByRatio(1, 0), "{INVALID}"},
        {pinf.convertScale(600), "{+INFINITY}"},
        {five.convertScale(0), "{INVALID}"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].result.debugDescription(), cases[i].expected) << "case " << i;
    }
}

TEST(MediaTime, CompareFollowsCMTimeOrdering) {
    // Ascending: -inf < numeric < indefinite < +inf < invalid.
    const std::vector<MediaTime> ascending = {MediaTime::negativeInfinity(),
                                              MediaTime(kMin, 1),
                                              MediaTime(-1, 1),
                                              MediaTime(0, 1),
                                              MediaTime(1, 3),
                                              MediaTime(1, 2),
                                              MediaTime(kMax, 1),
                                              MediaTime::indefinite(),
                                              MediaTime::positiveInfinity(),
                                              MediaTime::invalid()};
    for (size_t i = 0; i < ascending.size(); ++i) {
        for (size_t j = 0; j < ascending.size(); ++j) {
            const int expected = i < j ? -1 : (i > j ? 1 : 0);
            EXPECT_EQ(MediaTime::compare(ascending[i], ascending[j]), expected)
                << ascending[i].debugDescription() << " vs " << ascending[j].debugDescription();
        }
    }
    EXPECT_EQ(MediaTime(1, 2), MediaTime(300, 600));  // rational equality across timescales
    EXPECT_EQ(MediaTime(), MediaTime(5, 0));          // every invalid time equals every other
    // Exact even where doubles cannot tell them apart.
    EXPECT_LT(MediaTime(kMax - 1, 1000000000), MediaTime(kMax, 1000000000));
    EXPECT_LT(MediaTime(kMax, 1000000001), MediaTime(kMax, 1000000000));
}

TEST(MediaTime, MinimumAndMaximumUseTheOrdering) {
    EXPECT_EQ(MediaTime::minimum(MediaTime::invalid(), MediaTime(1, 1)).debugDescription(), "{1/1 = 1.000}");
    EXPECT_FALSE(MediaTime::maximum(MediaTime::invalid(), MediaTime(1, 1)).isValid());
    EXPECT_TRUE(
        MediaTime::maximum(MediaTime::indefinite(), MediaTime::positiveInfinity()).isPositiveInfinity());
    EXPECT_TRUE(MediaTime::minimum(MediaTime::indefinite(), MediaTime(kMax, 1)).isNumeric());
    // Equal times keep the first operand.
    expectExactly(MediaTime::minimum(MediaTime(1, 2), MediaTime(2, 4)), 1, 2);
    expectExactly(MediaTime::maximum(MediaTime(1, 2), MediaTime(2, 4)), 1, 2);
}

struct ConvertCase {
    int64_t value;
    int32_t timescale, newTimescale;
    R rounding;
    int64_t expected;
    bool rounded;
};

TEST(MediaTime, ConvertScaleRoundingModes) {
    const std::vector<ConvertCase> cases = {
        {1, 3, 600, R::HalfAwayFromZero, 200, false},
        {1, 4, 2, R::HalfAwayFromZero, 1, true},  // 0.5 units
        {-1, 4, 2, R::HalfAwayFromZero, -1, true},
        {1, 3, 2, R::HalfAwayFromZero, 1, true},  // 0.67 units
        {1, 6, 2, R::HalfAwayFromZero, 0, true},  // 0.33 units
        {1, 4, 2, R::TowardZero, 0, true},
        {-1, 4, 2, R::TowardZero, 0, true},
        {1, 6, 2, R::AwayFromZero, 1, true},
        {-1, 6, 2, R::AwayFromZero, -1, true},
        {1, 6, 2, R::TowardPositiveInfinity, 1, true},
        {-1, 6, 2, R::TowardPositiveInfinity, 0, true},
        {1, 6, 2, R::TowardNegativeInfinity, 0, true},
        {-1, 6, 2, R::TowardNegativeInfinity, -1, true},
        {3, 4, 2, R::QuickTime, 1, true},        // shrinking timescale: toward zero
        {2, 3, 7, R::QuickTime, 5, true},        // growing timescale: half away from zero (4.67)
        {-1, 1000, 10, R::QuickTime, -1, true},  // a negative time never becomes zero
        {0, 1000, 10, R::QuickTime, 0, false},
        {20000, 600000, 30, R::HalfAwayFromZero, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << "/" << c.timescale << " -> " << c.newTimescale
                                        << " mode " << static_cast<int>(c.rounding));
        const MediaTime result = MediaTime(c.value, c.timescale).convertScale(c.newTimescale, c.rounding);
        expectExactly(result, c.expected, c.newTimescale);
        EXPECT_EQ(rounded(result), c.rounded);
    }
}

TEST(MediaTime, CeilRoundsFrameDurationsUp) {
    expectExactly(MediaTime(1, 30).ceil(600000), 20000, 600000);
    expectExactly(MediaTime(1001, 30000).ceil(600000), 20020, 600000);
    expectExactly(MediaTime(1001, 30000).ceil(600), 21, 600);  // 20.02 units
    expectExactly(MediaTime(1, 7).ceil(600000), 85715, 600000);
    expectExactly(MediaTime(-1, 7).ceil(600000), -85714, 600000);
}

TEST(MediaTime, FromSecondsRoundsHalfAwayFromZero) {
    struct Case {
        double seconds;
        int32_t timescale;
        int64_t value;
        int32_t expectedTimescale;
        bool rounded;
    };
    const std::vector<Case> cases = {
        {0.5, 600, 300, 600, false},
        {1.0 / 7.0, 600, 86, 600, true},
        {2.5, 1, 3, 1, true},
        {-2.5, 1, -3, 1, true},
        {-1.4, 1, -1, 1, true},
        {1.0 / 30.0, 600000, 20000, 600000, false},
        {0.0, 90000, 0, 90000, false},
        // Too large for the preferred timescale: kept on a coarser one.
        {1e16, 1000, 5000000000000000000, 500, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " @ " << c.timescale);
        const MediaTime t = MediaTime::fromSeconds(c.seconds, c.timescale);
        expectExactly(t, c.value, c.expectedTimescale);
        EXPECT_EQ(rounded(t), c.rounded);
    }
    EXPECT_FALSE(MediaTime::fromSeconds(std::nan(""), 600).isValid());
    EXPECT_FALSE(MediaTime::fromSeconds(1.0, 0).isValid());
    EXPECT_TRUE(MediaTime::fromSeconds(INFINITY, 600).isPositiveInfinity());
    EXPECT_TRUE(MediaTime::fromSeconds(-INFINITY, 600).isNegativeInfinity());
    EXPECT_TRUE(MediaTime::fromSeconds(1e300, 600).isPositiveInfinity());
}

TEST(MediaTime, MultiplyAndRatio) {
    expectExactly(MediaTime(3, 10).multiply(4), 12, 10);
    expectExactly(MediaTime(3, 10).multiply(-4), -12, 10);
    const std::vector<std::tuple<int64_t, int32_t, int32_t, int64_t, bool>> ratios = {
        {10, 1, 3, 3, true},  // 3.33
        {5, 1, 2, 3, true},   // 2.5: half away from zero
        {-5, 1, 2, -3, true},   {5, -1, 2, -3, true},      {6, -1, 2, -3, false},
        {5, 1, -2, -3, true},   {kMax, 2, 2, kMax, false},  // the intermediate needs more than 64 bits
        {kMax, 3, 2, 0, false},                             // overflow: checked below
    };
    for (const auto& [value, multiplier, divisor, expected, isRounded] : ratios) {
        const MediaTime result = MediaTime(value, 30).multiplyByRatio(multiplier, divisor);
        if (value == kMax && multiplier == 3) {
            EXPECT_TRUE(result.isPositiveInfinity());
            continue;
        }
        expectExactly(result, expected, 30);
        EXPECT_EQ(rounded(result), isRounded) << value << "*" << multiplier << "/" << divisor;
    }
}

TEST(MediaTime, SecondsAndDescription) {
    EXPECT_DOUBLE_EQ(MediaTime(60, 600).seconds(), 0.1);
    EXPECT_TRUE(std::isnan(MediaTime::invalid().seconds()));
    EXPECT_TRUE(std::isnan(MediaTime::indefinite().seconds()));
    EXPECT_EQ(MediaTime::positiveInfinity().seconds(), INFINITY);
    EXPECT_EQ(MediaTime::negativeInfinity().seconds(), -INFINITY);
    EXPECT_EQ(MediaTime(60, 600).debugDescription(), "{60/600 = 0.100}");
    EXPECT_EQ(MediaTime::fromSeconds(1.0 / 7.0, 600).debugDescription(), "{86/600 = 0.143, rounded}");
    EXPECT_EQ(MediaTime(5, -3).debugDescription(), "{INVALID}");
}
