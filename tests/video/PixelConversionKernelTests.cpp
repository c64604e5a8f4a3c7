#include "AllocationCounting.h"
#include "Utilities/ThreadPool.h"
#include "Video/PixelConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace doziv {
namespace {

std::shared_ptr<VideoFrame> randomBGRA(int width, int height, uint32_t seed) {
    auto frame = VideoFrame::make(PixelFormat::BGRA, width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = frame->data() + static_cast<size_t>(y) * frame->stride();
        for (int x = 0; x < 4 * width; ++x) row[x] = static_cast<uint8_t>(random());
    }
    return frame;
}

// Compares the pixels of both planes (not the padding past each row).
::testing::AssertionResult samePixels(const VideoFrame& a, const VideoFrame& b) {
    for (int plane = 0; plane < a.planeCount(); ++plane)
        for (int y = 0; y < a.planeHeight(plane); ++y)
            if (std::memcmp(a.data(plane) + static_cast<size_t>(y) * a.stride(plane),
                            b.data(plane) + static_cast<size_t>(y) * b.stride(plane),
                            static_cast<size_t>(a.rowBytes(plane))) != 0)
                return ::testing::AssertionFailure() << "plane " << plane << " row " << y << " differs";
    return ::testing::AssertionSuccess();
}

// The vector kernel against the scalar one on rows of every tail length, at unaligned addresses,
// on random pixels and on the extremes where clamping and rounding bite.
TEST(PixelConversionKernels, VectorRowKernelMatchesTheScalarOneExactly) {
    if (!PixelConversion::hasVectorKernels()) GTEST_SKIP() << "no vector kernels on this CPU";
    std::mt19937 random(7);
    const std::vector<int> widths = {2, 4, 6, 30, 32, 34, 62, 64, 66, 96, 126, 128, 130, 258, 1922, 2560};
    const std::vector<uint32_t> patterns = {0x00000000, 0xffffffff, 0xff0000ff,
                                            0x00ff00ff, 0xffff0000, 0x0000ffff};
    for (int width : widths) {
        for (int offset : {0, 4, 12}) {
            for (int fill = -1; fill < static_cast<int>(patterns.size()); ++fill) {
                std::vector<uint8_t> top(4 * width + offset), bottom(4 * width + offset);
                for (size_t i = 0; i < top.size(); ++i) {
                    if (fill < 0) {
                        top[i] = static_cast<uint8_t>(random());
                        bottom[i] = static_cast<uint8_t>(random());
                    } else {
                        // Alternate a pattern with its complement so neighbouring pixels disagree.
                        const uint32_t p = ((i / 4) % 3 == 0) ? patterns[fill] : ~patterns[fill];
                        top[i] = static_cast<uint8_t>(p >> (8 * (i % 4)));
                        bottom[i] = static_cast<uint8_t>(~top[i]);
                    }
                }
                std::vector<uint8_t> scalar(3 * width + 3), vector(3 * width + 3);
                PixelConversion::bgraRowPairToNV12Scalar(top.data() + offset, bottom.data() + offset,
                                                         scalar.data(), scalar.data() + width,
                                                         scalar.data() + 2 * width, width);
                PixelConversion::bgraRowPairToNV12(top.data() + offset, bottom.data() + offset,
                                                   vector.data() + 1, vector.data() + width + 1,
                                                   vector.data() + 2 * width + 1, width);
                EXPECT_EQ(0, std::memcmp(scalar.data(), vector.data() + 1, 3 * static_cast<size_t>(width)))
                    << "width " << width << " offset " << offset << " fill " << fill;
            }
        }
    }
}

// Whole frames: the scalar reference on one thread, the dispatched kernel on 1 and 16 threads and
// on the shared pool, all byte for byte the same.
TEST(PixelConversionKernels, FramesMatchTheReferenceForAnyThreadCount) {
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{2, 2}, {34, 18}, {66, 130}, {258, 62}, {130, 1082}, {1922, 36}, {2560, 1440}};
    ThreadPool one(1), sixteen(16);
    uint32_t seed = 1;
    for (const auto& size : sizes) {
        const auto source = randomBGRA(size.width, size.height, seed++);
        source->pts = MediaTime(5, 30);
        auto reference = VideoFrame::make(PixelFormat::NV12, size.width, size.height);
        PixelConversion::bgraToNV12Reference(*source, *reference);
        for (ThreadPool* pool : {&one, &sixteen, &ThreadPool::shared()}) {
            auto converted = VideoFrame::make(PixelFormat::NV12, size.width, size.height);
            converted->setFullRange(true);
            PixelConversion::bgraToNV12(*source, *converted, *pool);
            EXPECT_TRUE(samePixels(*reference, *converted))
                << size.width << "x" << size.height << " on " << pool->threadCount() << " threads";
            EXPECT_FALSE(converted->fullRange());
            EXPECT_EQ(converted->pts, source->pts);
        }
    }
}

TEST(PixelConversionKernels, MismatchedFramesAreRefused) {
    auto bgra = VideoFrame::make(PixelFormat::BGRA, 64, 32);
    auto smaller = VideoFrame::make(PixelFormat::NV12, 64, 30);
    auto notNV12 = VideoFrame::make(PixelFormat::BGRA, 64, 32);
    ThreadPool pool(4);
    EXPECT_ANY_THROW(PixelConversion::bgraToNV12(*bgra, *smaller, pool));
    EXPECT_ANY_THROW(PixelConversion::bgraToNV12(*bgra, *notNV12, pool));
    EXPECT_ANY_THROW(PixelConversion::bgraToNV12Reference(*bgra, *smaller));
}

TEST(PixelConversionKernels, ConvertingAllocatesNothingAfterWarmUp) {
    const auto source = randomBGRA(1280, 720, 3);
    auto destination = VideoFrame::make(PixelFormat::NV12, 1280, 720);
    ThreadPool pool(16);
    PixelConversion::bgraToNV12(*source, *destination, pool);
    PixelConversion::bgraToNV12(*source, *destination);
    allocations::countOnAllThreads = 0;
    allocations::countingOnAllThreads = true;
    for (int i = 0; i < 20; ++i) {
        PixelConversion::bgraToNV12(*source, *destination, pool);
        PixelConversion::bgraToNV12(*source, *destination);
    }
    allocations::countingOnAllThreads = false;
    EXPECT_EQ(allocations::countOnAllThreads.load(), 0u);
}

}  // namespace
}  // namespace doziv
