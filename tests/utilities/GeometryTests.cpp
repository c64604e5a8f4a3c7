#include "Utilities/Geometry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace doziv;

namespace {
const Rect kNull = Rect::null();
}

TEST(Geometry, StandardizesNegativeSizes) {
    const Rect r(10, 20, -4, -6);
    EXPECT_EQ(r.standardized(), Rect(6, 14, 4, 6));
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.midY(), 17);
    EXPECT_EQ(r.width(), 4);
    EXPECT_EQ(r.height(), 6);
    EXPECT_TRUE(kNull.standardized().isNull());
}

TEST(Geometry, NullEmptyAndInfinite) {
    EXPECT_TRUE(kNull.isNull());
    EXPECT_TRUE(kNull.isEmpty());
    EXPECT_FALSE(Rect(0, 0, 0, 5).isNull());
    EXPECT_TRUE(Rect(0, 0, 0, 5).isEmpty());
    EXPECT_FALSE(Rect(0, 0, 1, 1).isEmpty());
    EXPECT_TRUE(Rect::infinite().isInfinite());
    EXPECT_FALSE(Rect::infinite().isNull());
    EXPECT_TRUE(Rect::infinite().contains(Rect(-1e300, 5, 1e300, 1)));
}

struct IntersectionCase {
    const char* what;
    Rect a, b, expected;
    bool intersects;
};

TEST(Geometry, IntersectionTable) {
    const std::vector<IntersectionCase> cases = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
        {"contained", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, true},
        {"shared vertical edge", {0, 0, 10, 10}, {10, 0, 10, 10}, {10, 0, 0, 10}, false},
        {"shared horizontal edge", {0, 0, 10, 10}, {0, 10, 10, 5}, {0, 10, 10, 0}, false},
        {"shared corner", {0, 0, 10, 10}, {10, 10, 5, 5}, {10, 10, 0, 0}, false},
        {"apart", {0, 0, 10, 10}, {11, 0, 5, 5}, kNull, false},
        {"negative sizes", {10, 10, -10, -10}, {15, 15, -10, -10}, {5, 5, 5, 5}, true},
        {"empty inside", {0, 0, 10, 10}, {5, 5, 0, 0}, {5, 5, 0, 0}, false},
        {"with null", {0, 0, 10, 10}, kNull, kNull, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect result = c.a.intersection(c.b);
        EXPECT_EQ(result.isNull(), c.expected.isNull());
        if (!c.expected.isNull()) {
            EXPECT_EQ(result, c.expected) << result.debugDescription();
        }
        EXPECT_EQ(c.b.intersection(c.a).isNull(), c.expected.isNull());  // symmetric
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
    }
}

TEST(Geometry, UnionTable) {
    struct Case {
        Rect a, b, expected;
    };
    const std::vector<Case> cases = {
        {{0, 0, 10, 10}, {20, 5, 5, 10}, {0, 0, 25, 15}},
        {{0, 0, 10, 10}, kNull, {0, 0, 10, 10}},
        {kNull, {1, 2, -1, 3}, {0, 2, 1, 3}},
        {{0, 0, 10, 10}, {20, 20, 0, 0}, {0, 0, 20, 20}},  // empty but not null: its origin counts
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.unionWith(c.b), c.expected)
            << c.a.debugDescription() << " u " << c.b.debugDescription();
    }
    EXPECT_TRUE(kNull.unionWith(kNull).isNull());
}

TEST(Geometry, ContainsUsesHalfOpenEdges) {
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(Point{0, 0}));
    EXPECT_TRUE(r.contains(Point{9.999, 5}));
    EXPECT_FALSE(r.contains(Point{10, 5}));
    EXPECT_FALSE(r.contains(Point{5, 10}));
    EXPECT_FALSE(kNull.contains(Point{0, 0}));
    EXPECT_TRUE(r.contains(Rect(0, 0, 10, 10)));
    EXPECT_TRUE(r.contains(Rect(10, 10, -5, -5)));
    EXPECT_FALSE(r.contains(Rect(5, 5, 6, 1)));
    EXPECT_TRUE(r.contains(kNull));
    EXPECT_FALSE(kNull.contains(r));
}

TEST(Geometry, InsetOffsetAndIntegral) {
    EXPECT_EQ(Rect(0, 0, 10, 6).insetBy(2, 1), Rect(2, 1, 6, 4));
    EXPECT_EQ(Rect(0, 0, 10, 6).insetBy(-2, -1), Rect(-2, -1, 14, 8));
    EXPECT_EQ(Rect(0, 0, 10, 6).insetBy(5, 3), Rect(5, 3, 0, 0));  // exactly empty is still a rect
    EXPECT_TRUE(Rect(0, 0, 10, 6).insetBy(5.5, 0).isNull());
    EXPECT_TRUE(Rect(0, 0, 10, 6).insetBy(0, 3.5).isNull());
    EXPECT_TRUE(kNull.insetBy(1, 1).isNull());
    EXPECT_EQ(Rect(10, 10, -4, 2).offsetBy(1, -1), Rect(7, 9, 4, 2));
    EXPECT_TRUE(kNull.offsetBy(1, 1).isNull());

    struct Case {
        Rect in, out;
    };
    const std::vector<Case> integral = {
        {{0.5, 0.5, 10, 10}, {0, 0, 11, 11}},
        {{1.2, -1.2, 3.6, 2.4}, {1, -2, 4, 4}},  // max edges 4.8 and 1.2 round up to 5 and 2
        {{2, 3, 4, 5}, {2, 3, 4, 5}},
        {{5.5, 5.5, -1, -1}, {4, 4, 2, 2}},  // standardised first: 4.5..5.5
        {{0.5, 0.5, 0, 3}, {0, 0, 0, 4}},    // a zero-width axis stays zero
    };
    for (const auto& c : integral) {
        EXPECT_EQ(c.in.integral(), c.out) << c.in.debugDescription();
    }
    EXPECT_TRUE(kNull.integral().isNull());
}
