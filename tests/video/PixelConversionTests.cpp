#include "Video/PixelConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace doziv {
namespace {

struct Colour {
    uint8_t r, g, b;
    int y, cb, cr;
};

// Reference values from the BT.709 limited-range formulas in floating point, rounded.
TEST(PixelConversion, SolidColoursMatchBT709LimitedRange) {
    const Colour cases[] = {
        {0, 0, 0, 16, 128, 128},     {255, 255, 255, 235, 128, 128}, {128, 128, 128, 126, 128, 128},
        {255, 0, 0, 63, 102, 240},   {0, 255, 0, 173, 42, 26},       {0, 0, 255, 32, 240, 118},
        {255, 255, 0, 219, 16, 138}, {0, 255, 255, 188, 154, 16},    {255, 0, 255, 78, 214, 230},
    };
    for (const auto& c : cases) {
        auto bgra = VideoFrame::make(PixelFormat::BGRA, 6, 4);
        bgra->fill(c.b, c.g, c.r, 255);
        auto nv12 = VideoFrame::make(PixelFormat::NV12, 6, 4);
        PixelConversion::bgraToNV12(*bgra, *nv12);
        EXPECT_EQ(nv12->data(0)[nv12->stride(0) * 3 + 5], c.y)
            << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(nv12->data(1)[nv12->stride(1) + 4], c.cb, 1)
            << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(nv12->data(1)[nv12->stride(1) + 5], c.cr, 1)
            << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST(PixelConversion, ChromaIsTheAverageOfEachTwoByTwoBlock) {
    auto bgra = VideoFrame::make(PixelFormat::BGRA, 2, 2);
    bgra->fill(0, 0, 0, 255);
    bgra->data(0)[2] = 255;  // one red pixel of four
    auto nv12 = VideoFrame::make(PixelFormat::NV12, 2, 2);
    PixelConversion::bgraToNV12(*bgra, *nv12);
    // A quarter of red's offsets from 128: Cb -26 -> -6.5, Cr +112 -> +28.
    EXPECT_NEAR(nv12->data(1)[0], 128 - 6.5, 0.5);
    EXPECT_EQ(nv12->data(1)[1], 156);
    EXPECT_EQ(nv12->data(0)[0], 63);
    EXPECT_EQ(nv12->data(0)[1], 16);
}

TEST(PixelConversion, RoundTripStaysClose) {
    auto bgra = VideoFrame::make(PixelFormat::BGRA, 64, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = bgra->data() + y * bgra->stride() + 4 * x;
            // Pairs of equal pixels so 4:2:0 loses nothing but rounding.
            p[0] = static_cast<uint8_t>((x / 2) * 8);
            p[1] = static_cast<uint8_t>(255 - (x / 2) * 8);
            p[2] = static_cast<uint8_t>((y / 2) * 60);
            p[3] = 255;
        }
    for (int y = 0; y < 8; y += 2)
        std::memcpy(bgra->data() + (y + 1) * bgra->stride(), bgra->data() + y * bgra->stride(), 64 * 4);
    auto nv12 = VideoFrame::make(PixelFormat::NV12, 64, 8);
    PixelConversion::bgraToNV12(*bgra, *nv12);
    auto back = VideoFrame::make(PixelFormat::BGRA, 64, 8);
    PixelConversion::nv12ToBGRA(*nv12, *back);
    int worst = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64 * 4; ++x)
            worst = std::max(
                worst, std::abs(bgra->data()[y * bgra->stride() + x] - back->data()[y * back->stride() + x]));
    EXPECT_LE(worst, 3);
}

TEST(PixelConversion, FullRangeIsCompressedToLimited) {
    auto full = VideoFrame::make(PixelFormat::NV12, 4, 2);
    full->fill(255, 0, 255);
    full->setFullRange(true);
    auto limited = VideoFrame::make(PixelFormat::NV12, 4, 2);
    PixelConversion::nv12ToLimitedRange(*full, *limited);
    EXPECT_EQ(limited->data(0)[0], 235);
    EXPECT_EQ(limited->data(1)[0], 16);
    EXPECT_EQ(limited->data(1)[1], 240);
    EXPECT_FALSE(limited->fullRange());
    full->fill(0, 128, 128);
    PixelConversion::nv12ToLimitedRange(*full, *limited);
    EXPECT_EQ(limited->data(0)[0], 16);
    EXPECT_EQ(limited->data(1)[0], 128);
    // A full-range black decodes to black through the full-range inverse.
    auto bgra = VideoFrame::make(PixelFormat::BGRA, 4, 2);
    PixelConversion::nv12ToBGRA(*full, *bgra);
    EXPECT_EQ(bgra->data()[0], 0);
    EXPECT_EQ(bgra->data()[3], 255);
}

}  // namespace
}  // namespace doziv
