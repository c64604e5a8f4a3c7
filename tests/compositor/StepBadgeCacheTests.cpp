#include "Compositor/ZoomStepBadgeCache.h"

#include <gtest/gtest.h>

#include <cmath>

namespace doziv {
namespace {

ZoomStepBadgeRasterizer::Appearance violet() {
    ZoomStepBadgeRasterizer::Appearance appearance;
    appearance.colorHex = "#7C3AED";
    return appearance;
}

TEST(StepBadgeCache, ReusesBitmapsAndDropsTheLeastRecentlyUsed) {
    ZoomStepBadgeCache cache;
    const auto first = cache.badge(violet(), 1, "1", 20);
    ASSERT_TRUE(first);
    EXPECT_EQ(cache.badge(violet(), 1, "1", 20.2), first);  // the same whole diameter
    for (int i = 2; i <= 64; ++i) ASSERT_TRUE(cache.badge(violet(), 1, std::to_string(i), 20));
    EXPECT_EQ(cache.size(), 64u);
    // Touch the first badge, then draw a 65th: the second one is the least recently used.
    EXPECT_EQ(cache.badge(violet(), 1, "1", 20), first);
    ASSERT_TRUE(cache.badge(violet(), 1, "65", 20));
    EXPECT_EQ(cache.size(), 64u);
    EXPECT_TRUE(cache.contains(ZoomStepBadgeCache::Key::make(violet(), 1, "1", 20)));
    EXPECT_FALSE(cache.contains(ZoomStepBadgeCache::Key::make(violet(), 1, "2", 20)));
    EXPECT_TRUE(cache.contains(ZoomStepBadgeCache::Key::make(violet(), 1, "3", 20)));
}

TEST(StepBadgeCache, KeysRoundTheirNumbers) {
    using Key = ZoomStepBadgeCache::Key;
    auto bordered = violet();
    bordered.borderWidth = 1.0004;
    const auto key = Key::make(bordered, 0.9996, "1", 43.6);
    EXPECT_EQ(key.opacityMilli, 1000);
    EXPECT_EQ(key.borderWidthMilli, 1000);
    EXPECT_EQ(key.shadowMilli, 0);
    EXPECT_EQ(key.diameterPixels, 44);
    EXPECT_EQ(Key::make(violet(), std::nan(""), "1", INFINITY).diameterPixels, 0);
    EXPECT_FALSE(Key::make(violet(), 1, "1", 44) == Key::make(violet(), 1, "2", 44));

    ZoomStepBadgeCache cache;
    EXPECT_FALSE(cache.badge(violet(), 1, "1", 0));
    EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace doziv
