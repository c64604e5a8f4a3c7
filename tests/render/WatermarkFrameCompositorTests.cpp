#include "Render/WatermarkFrameCompositor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace doziv {
namespace {

using Badge = WatermarkFrameCompositor::Badge;

std::shared_ptr<VideoFrame> frame(int width, int height, uint8_t shade = 40) {
    auto f = VideoFrame::make(PixelFormat::BGRA, width, height);
    f->fill(shade, shade, shade, 255);
    return f;
}

// An opaque red badge of 6 × 4 pixels, 8 pixels from the top and 10 from the left.
std::optional<Badge> redBadge(int, int, const std::string&) {
    auto image = VideoFrame::make(PixelFormat::BGRA, 6, 4);
    image->fill(0, 0, 255, 255);
    return Badge{image, {10, 8, 6, 4}};
}

TEST(WatermarkFrameCompositor, BadgeLandsAtItsRectangleFromTheTopAndNothingElseChanges) {
    WatermarkFrameCompositor compositor(redBadge);
    const auto source = frame(64, 36);
    const auto out = compositor.stamped(source);
    ASSERT_TRUE(out);
    EXPECT_NE(out, source);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inBadge = x >= 10 && x < 16 && y >= 8 && y < 12;
            const uint8_t* p = out->data() + y * out->stride() + x * 4;
            if (inBadge)
                EXPECT_EQ(p[2], 255) << x << "," << y;
            else
                ASSERT_EQ(std::memcmp(p, source->data() + y * source->stride() + x * 4, 4), 0)
                    << x << "," << y;
        }
    EXPECT_EQ(source->data()[8 * source->stride() + 10 * 4 + 2], 40);  // the source is never written
}

TEST(WatermarkFrameCompositor, TinyFramesGiveNothing) {
    WatermarkFrameCompositor compositor(redBadge);
    EXPECT_FALSE(compositor.stamped(frame(1, 720)));
    EXPECT_FALSE(compositor.stamped(frame(1280, 1)));
    EXPECT_EQ(compositor.cacheBuilds(), 0);
}

TEST(WatermarkFrameCompositor, SameSourceGivesTheSameCopyAndSizeChangesRebuild) {
    WatermarkFrameCompositor compositor(redBadge);
    const auto a = frame(64, 36), twin = frame(64, 36);
    const auto first = compositor.stamped(a);
    EXPECT_EQ(compositor.stamped(a), first);
    EXPECT_NE(compositor.stamped(twin), first);
    compositor.stamped(frame(32, 18));
    const auto again = compositor.stamped(a);
    EXPECT_NE(again, first);  // the memo was cleared by the rebuild
    EXPECT_EQ(compositor.cacheBuilds(), 3);
}

TEST(WatermarkFrameCompositor, AtMostEightStampedFramesAreOutstanding) {
    WatermarkFrameCompositor compositor(redBadge);
    std::vector<std::shared_ptr<VideoFrame>> held;
    for (size_t i = 0; i < WatermarkFrameCompositor::poolAllocationThreshold; ++i) {
        auto out = compositor.stamped(frame(64, 36));
        ASSERT_TRUE(out) << i;
        held.push_back(out);
    }
    EXPECT_FALSE(compositor.stamped(frame(64, 36)));
    held.erase(held.begin());
    EXPECT_TRUE(compositor.stamped(frame(64, 36)));
}

TEST(WatermarkFrameCompositor, RepeatedBadgeFailuresStopTheRecordingInsteadOfDroppingEveryFrame) {
    bool works = false;
    WatermarkFrameCompositor compositor([&](int w, int h, const std::string& text) -> std::optional<Badge> {
        EXPECT_EQ(text, "Recorded with doziv.app");
        return works ? redBadge(w, h, text) : std::nullopt;
    });
    EXPECT_FALSE(compositor.stamped(frame(64, 36)));
    works = true;
    EXPECT_TRUE(compositor.stamped(frame(64, 36)));  // a success starts the count again
    works = false;
    EXPECT_FALSE(compositor.stamped(frame(32, 18)));
    EXPECT_FALSE(compositor.stamped(frame(32, 18)));
    EXPECT_THROW(compositor.stamped(frame(32, 18)), WatermarkError);
}

}  // namespace
}  // namespace doziv
