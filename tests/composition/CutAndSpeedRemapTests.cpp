#include "Composition/ZoomCutIndex.h"
#include "Composition/ZoomCutRemap.h"
#include "Composition/ZoomSpeedIndex.h"
#include "Composition/ZoomSpeedRemap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace doziv::test {
namespace {

using Range = ZoomCutRemap::Range;
using Ranges = std::vector<Range>;
using Regions = std::vector<ZoomSpeedRegion>;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(CutNormalisation, ClipsSortsMergesAndDropsShortCuts) {
    struct Case {
        Ranges cuts;
        double duration;
        Ranges expected;
    };
    const Case cases[] = {
        {{{5, 7}, {6, 8}}, 10, {{5, 8}}},
        {{{5, 6}, {6, 7}}, 10, {{5, 7}}},  // touching ranges merge
        {{{-1, 0.5}}, 10, {{0, 0.5}}},
        {{{9, 12}}, 10, {{9, 10}}},
        {{{3, 3.1}}, 10, {}},
        {{{1, 2}}, 0, {}},
        {{{1, 2}}, nan, {}},
        {{{1, 1.125}}, 10, {}},                          // 0.125 s is below the minimum
        {{{1, 1.125}, {1.125, 1.25}}, 10, {{1, 1.25}}},  // applied after merging
        {{{4, 4.2}}, 10, {{4, 4.2}}},                    // exactly the minimum stays
        {{{6, 5}, {2, 2}}, 10, {}},                      // no time enclosed
        {{{8, 9}, {1, 2}}, 10, {{1, 2}, {8, 9}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomCutRemap::normalized(c.cuts, c.duration), c.expected);
    }
}

TEST(CutNormalisation, QuantisesOutwardToTheSpliceGridInWholeTicks) {
    EXPECT_EQ(ZoomCutRemap::quantizedToSpliceGrid({{1.0, 1.2001}, {1.2005, 2.0}}, 10, 600),
              (Ranges{{1.0, 2.0}}));
    EXPECT_EQ(ZoomCutRemap::quantizedToSpliceGrid({{10.0001, 11.9999}}, 20, 600), (Ranges{{10.0, 12.0}}));
    EXPECT_EQ(ZoomCutRemap::quantizedToSpliceGrid({{1.0, 1.1}}, 10, 600),
              (Ranges{{1.0, 1.1}}));  // no minimum
    EXPECT_EQ(ZoomCutRemap::quantizedToSpliceGrid({{1.3, 1.7}}, 10, 0), (Ranges{{1.3, 1.7}}));
    EXPECT_EQ(ZoomCutRemap::quantizedToSpliceGrid({{9.99, 10.5}}, 10, 600), (Ranges{{9.99, 10}}));

    // Every bound already on the grid stays where it is, even where its product with 600 is not a
    // whole number in floating point (21/600 × 600 = 21.000000000000004).
    for (int tick = 0; tick < 6000; ++tick) {
        const double start = tick / 600.0;
        const double end = (tick + 120) / 600.0;
        const Ranges quantised = ZoomCutRemap::quantizedToSpliceGrid({{start, end}}, 100, 600);
        ASSERT_EQ(quantised, (Ranges{{start, end}})) << "tick " << tick;
    }
}

TEST(CutRemap, MapsAndUnmapsAroundTheCuts) {
    const Ranges cuts{{1, 2}, {4, 5}};
    const std::pair<double, double> forward[] = {{0.5, 0.5}, {1.5, 1}, {2, 1},  {3, 2},
                                                 {4.5, 3},   {6, 4},   {-1, -1}};
    for (const auto& [source, spliced] : forward)
        EXPECT_EQ(ZoomCutRemap::map(source, cuts), spliced) << source;
    const std::pair<double, double> backward[] = {{1, 2}, {2.5, 3.5}, {3, 5}, {-1, 0}};
    for (const auto& [spliced, source] : backward) {
        EXPECT_EQ(ZoomCutRemap::unmap(spliced, cuts), source) << spliced;
    }
    EXPECT_EQ(ZoomCutRemap::remappedRange(Range{1.2, 1.8}, {{1, 2}}), std::nullopt);
    EXPECT_EQ(ZoomCutRemap::remappedRange(Range{0.5, 1.5}, {{1, 2}}), (Range{0.5, 1}));
    EXPECT_EQ(ZoomCutRemap::removedDuration(cuts), 2);
}

TEST(SpeedNormalisation, KeepsAllowedRatesAndClipsOverlapsToTheFreeSpan) {
    struct Case {
        Regions regions;
        double duration;
        Regions expected;
    };
    const Case cases[] = {
        // An overlapping region keeps the span after the one before it instead of vanishing.
        {{{2, 4, 2}, {3, 6, 4}}, 10, {{2, 4, 2}, {4, 6, 4}}},
        {{{2, 4, 2}, {3.99995, 5, 4}}, 10, {{2, 4, 2}, {4, 5, 4}}},
        {{{2, 4, 2}, {3, 4.1, 4}}, 10, {{2, 4, 2}}},    // what is left is too short
        {{{2, 4, 2}, {2.5, 3.5, 4}}, 10, {{2, 4, 2}}},  // wholly covered
        {{{1, 2, 1}, {3, 4, 1.5}, {5, 6, 8}}, 10, {}},
        {{{1, inf, 2}, {nan, 3, 2}}, 10, {}},
        {{{1, 1.15, 2}}, 10, {}},
        {{{9, 12, 4}}, 10, {{9, 10, 4}}},
        {{{6, 8, 2}, {1, 2, 4}}, 10, {{1, 2, 4}, {6, 8, 2}}},
        {{{1, 2, 2}}, 0, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomSpeedRemap::normalized(c.regions, c.duration), c.expected);
    }
}

TEST(SpeedRemap, MapsThroughRegionsAndCarriesRegionsThroughCuts) {
    const Regions two{{2, 4, 2}};
    const std::pair<double, double> cases[] = {{1, 1}, {3, 2.5}, {4, 3}, {10, 9}};
    for (const auto& [spliced, delivered] : cases) EXPECT_EQ(ZoomSpeedRemap::map(spliced, two), delivered);
    EXPECT_EQ(ZoomSpeedRemap::map(4, {{2, 4, 4}}), 2.5);
    EXPECT_EQ(ZoomSpeedRemap::outputDuration(10, two), 9);
    EXPECT_EQ(ZoomSpeedRemap::savedDuration({{0, 4, 4}}), 3);
    EXPECT_EQ(ZoomSpeedRemap::regionsMappedThroughCuts({{1, 5, 2}}, {{2, 4.5}}), (Regions{{1, 2.5, 2}}));
    EXPECT_EQ(ZoomSpeedRemap::regionsMappedThroughCuts({{1, 5, 2}}, {{0.5, 5.5}}), Regions{});
}

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// The indexed maps answer exactly what the linear walks answer, bit for bit, on random edits.
TEST(TimeIndexes, AgreeBitForBitWithTheLinearWalks) {
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 200; ++trial) {
        const double duration = 10 + unit(random) * 3600;
        Ranges raw;
        const int cutCount = static_cast<int>(unit(random) * 60);
        for (int i = 0; i < cutCount; ++i) {
            const double start = unit(random) * duration;
            raw.emplace_back(start, start + unit(random) * 5);
        }
        const Ranges cuts = ZoomCutRemap::quantizedToSpliceGrid(ZoomCutRemap::normalized(raw, duration),
                                                                duration, ZoomCutRemap::spliceTimescale);
        const double spliced = duration - ZoomCutRemap::removedDuration(cuts);
        Regions rawRegions;
        const int regionCount = static_cast<int>(unit(random) * 40);
        for (int i = 0; i < regionCount; ++i) {
            const double start = unit(random) * spliced;
            rawRegions.push_back({start, start + unit(random) * 8, unit(random) < 0.5 ? 2.0 : 4.0});
        }
        const Regions regions = ZoomSpeedRemap::normalized(rawRegions, spliced);
        const ZoomCutIndex cutIndex(cuts);
        const ZoomSpeedIndex speedIndex(regions);
        for (int probe = 0; probe < 300; ++probe) {
            double t = (unit(random) * 1.2 - 0.1) * duration;
            if (probe % 5 == 0 && !cuts.empty()) {  // exactly on a bound
                const auto& cut = cuts[static_cast<size_t>(unit(random) * static_cast<double>(cuts.size()))];
                t = probe % 2 ? cut.first : cut.second;
            }
            ASSERT_TRUE(sameBits(cutIndex.map(t), ZoomCutRemap::map(t, cuts))) << t;
            ASSERT_TRUE(sameBits(cutIndex.unmap(t), ZoomCutRemap::unmap(t, cuts))) << t;
            ASSERT_TRUE(sameBits(speedIndex.map(t), ZoomSpeedRemap::map(t, regions))) << t;
        }
        for (const double odd : {nan, inf, -inf}) {
            ASSERT_TRUE(sameBits(cutIndex.map(odd), ZoomCutRemap::map(odd, cuts)));
            ASSERT_TRUE(sameBits(speedIndex.map(odd), ZoomSpeedRemap::map(odd, regions)));
        }
    }
}

}  // namespace
}  // namespace doziv::test
