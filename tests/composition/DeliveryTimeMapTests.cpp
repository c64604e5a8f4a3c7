#include "Composition/ZoomCutRemap.h"
#include "Composition/ZoomDeliveryTimeMap.h"
#include "Composition/ZoomSpeedRemap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace doziv::test {
namespace {

using Range = ZoomDeliveryTimeMap::Range;
using Ranges = std::vector<Range>;
using Regions = std::vector<ZoomSpeedRegion>;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

ZoomDeliveryTimeMap make(double duration, const Ranges& cuts, const Regions& regions = {}) {
    auto map = ZoomDeliveryTimeMap::make(duration, cuts, regions);
    EXPECT_TRUE(map.has_value());
    return *map;
}

TEST(DeliveryTimeMap, WithoutEditsIsTheClampedIdentity) {
    const auto map = make(10, {});
    EXPECT_TRUE(map.splicePoints().empty());
    EXPECT_EQ(map.deliveryDuration(), 10);
    const std::pair<double, double> cases[] = {{0, 0}, {3.25, 3.25}, {-1, 0}, {12, 10}};
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(map.sourceToDelivery(in), out);
        EXPECT_EQ(map.deliveryToSource(in), out);
    }
    for (const double odd : {nan, inf, -inf}) {
        EXPECT_EQ(map.sourceToDelivery(odd), std::nullopt);
        EXPECT_EQ(map.deliveryToSource(odd), std::nullopt);
    }
}

TEST(DeliveryTimeMap, SnapsToTheCutEndAtASplicePoint) {
    const auto map = make(5, {{1, 2}});
    EXPECT_EQ(map.sourceToDelivery(1.5), 1.0);
    EXPECT_EQ(map.sourceToDelivery(3), 2.0);
    EXPECT_EQ(map.deliveryToSource(1.0), 2.0);
    EXPECT_EQ(map.deliveryToSource(1.0005), 2.0);  // within 1/1200 s
    EXPECT_EQ(map.deliveryToSource(1.5), 2.5);
    EXPECT_EQ(map.sourceRangeToDelivery({1.2, 1.8}), std::nullopt);  // wholly inside the cut
    EXPECT_EQ(map.sourceRangeToDelivery({0.5, 3}), (Range{0.5, 2}));
    ASSERT_EQ(map.splicePoints().size(), 1u);
    EXPECT_EQ(map.splicePoints()[0], (ZoomDeliveryTimeMap::SplicePoint{1, 2}));
    EXPECT_EQ(ZoomDeliveryTimeMap::spliceTolerance, 0.0008333333333333334);
}

TEST(DeliveryTimeMap, PlaysSpeedRegionsFaster) {
    const auto map = make(10, {}, {{2, 4, 2}});
    EXPECT_EQ(map.deliveryDuration(), 9);
    EXPECT_EQ(map.sourceToDelivery(3), 2.5);
    EXPECT_EQ(map.deliveryToSource(2.5), 3);
    EXPECT_EQ(map.deliveryToSource(8), 9);
    EXPECT_EQ(make(10, {}, {{2, 4, 1.5}, {5, 6, 3}}).deliveryDuration(), 10);  // dropped rates

    // A cut inside a region: the region moves into spliced time and loses the cut part.
    const auto inside = make(20, {{3, 4}}, {{2, 6, 2}});
    EXPECT_EQ(inside.normalizedSpeeds(), (Regions{{2, 5, 2}}));
    EXPECT_EQ(inside.deliveryDuration(), 17.5);
    const auto remainder = make(20, {{2.1, 6}}, {{2, 6, 2}});  // 0.1 s left of the region
    EXPECT_TRUE(remainder.normalizedSpeeds().empty());
}

TEST(DeliveryTimeMap, NormalisesCutsLikeTheDelivery) {
    EXPECT_TRUE(make(10, {{1, 1.125}}).normalizedCuts().empty());
    EXPECT_EQ(make(10, {{1.0, 1.125}, {1.125, 1.25}}).normalizedCuts(), (Ranges{{1.0, 1.25}}));
    EXPECT_EQ(make(20, {{10.0001, 11.9999}}).normalizedCuts(), (Ranges{{10.0, 12.0}}));
    EXPECT_EQ(make(10, {{1, 2}}, {{5, 7, 2}}), make(10, {{2, 1.0}, {1, 2}}, {{5, 7, 2}, {6, 6.1, 4}}));
    EXPECT_NE(make(10, {{1, 2}}), make(10, {{1, 2.5}}));
}

TEST(DeliveryTimeMap, RefusesInputsThatFormNoTimeline) {
    struct Case {
        const char* name;
        double duration;
        Ranges cuts;
        Regions regions;
    };
    const Case cases[] = {
        {"zero duration", 0, {}, {}},
        {"negative duration", -3, {}, {}},
        {"NaN duration", nan, {}, {}},
        {"infinite duration", inf, {}, {}},
        {"too long for the grid", std::numeric_limits<double>::max(), {}, {}},
        {"NaN cut", 10, {{nan, 2}}, {}},
        {"infinite cut", 10, {{1, inf}}, {}},
        {"NaN rate", 10, {}, {{1, 2, nan}}},
        {"everything cut", 10, {{-1, 11}}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomDeliveryTimeMap::make(c.duration, c.cuts, c.regions), std::nullopt) << c.name;
    }
}

// The delivery map as first written: every cut and region visited per query.
struct LinearDeliveryMap {
    double duration;
    Ranges cuts;
    Regions regions;
    double delivered;

    LinearDeliveryMap(double d, const Ranges& raw, const Regions& rawRegions) : duration(d) {
        cuts = ZoomCutRemap::quantizedToSpliceGrid(ZoomCutRemap::normalized(raw, d), d, 600);
        const double spliced = d - ZoomCutRemap::removedDuration(cuts);
        regions =
            ZoomSpeedRemap::normalized(ZoomSpeedRemap::regionsMappedThroughCuts(rawRegions, cuts), spliced);
        delivered = ZoomSpeedRemap::outputDuration(spliced, regions);
    }
    double toDelivery(double t) const {
        return std::clamp(ZoomSpeedRemap::map(ZoomCutRemap::map(std::clamp(t, 0.0, duration), cuts), regions),
                          0.0, delivered);
    }
    double toSource(double d) const {
        d = std::clamp(d, 0.0, delivered);
        double removed = 0;
        std::vector<std::pair<double, double>> points;
        for (const auto& [start, end] : cuts) {
            points.emplace_back(ZoomSpeedRemap::map(start - removed, regions), end);
            removed += end - start;
        }
        for (auto it = points.rbegin(); it != points.rend(); ++it) {
            if (std::fabs(it->first - d) <= 1.0 / 1200.0) return it->second;
        }
        double s = d;
        if (!regions.empty() && d >= regions.front().start) {
            double saved = 0;
            for (size_t i = 0; i < regions.size(); ++i) {
                const auto& r = regions[i];
                const double deliveredStart = r.start - saved;
                const double deliveredEnd = r.end - saved - r.saving();
                if (d <= deliveredEnd) {
                    s = r.start + r.rate * (d - deliveredStart);
                    break;
                }
                saved += r.saving();
                if (i + 1 == regions.size() || d < regions[i + 1].start - saved) {
                    s = d + saved;
                    break;
                }
            }
        }
        return std::clamp(ZoomCutRemap::unmap(std::max(s, 0.0), cuts), 0.0, duration);
    }
};

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(DeliveryTimeMap, AgreesBitForBitWithTheLinearWalkAndRoundTrips) {
    std::mt19937_64 random(1812);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 150; ++trial) {
        const double duration = 5 + unit(random) * 1800;
        Ranges cuts;
        for (int i = 0, n = static_cast<int>(unit(random) * 50); i < n; ++i) {
            const double start = unit(random) * duration;
            cuts.emplace_back(start, start + unit(random) * 4);
        }
        Regions regions;
        for (int i = 0, n = static_cast<int>(unit(random) * 30); i < n; ++i) {
            const double start = unit(random) * duration;
            regions.push_back({start, start + unit(random) * 6, unit(random) < 0.5 ? 2.0 : 4.0});
        }
        const auto map = ZoomDeliveryTimeMap::make(duration, cuts, regions);
        if (!map) continue;
        const LinearDeliveryMap linear(duration, cuts, regions);
        ASSERT_TRUE(sameBits(map->deliveryDuration(), linear.delivered));
        double previous = -1;
        for (int probe = 0; probe <= 400; ++probe) {
            const double t = duration * probe / 400.0;
            const double d = *map->sourceToDelivery(t);
            ASSERT_TRUE(sameBits(d, linear.toDelivery(t))) << t;
            ASSERT_GE(d, previous - 1e-9);  // never decreases (beyond rounding)
            previous = d;
            const double back = *map->deliveryToSource(d);
            ASSERT_TRUE(sameBits(back, linear.toSource(d))) << d;
            ASSERT_NEAR(*map->sourceToDelivery(back), d, ZoomDeliveryTimeMap::spliceTolerance + 1e-9);
            const double anyDelivered = unit(random) * map->deliveryDuration();
            ASSERT_TRUE(sameBits(*map->deliveryToSource(anyDelivered), linear.toSource(anyDelivered)));
        }
        for (const auto& point : map->splicePoints()) {
            ASSERT_EQ(map->deliveryToSource(point.deliveryTime), point.followingSourceTime);
        }
    }
}

}  // namespace
}  // namespace doziv::test
