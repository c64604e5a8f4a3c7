#include "AllocationCounting.h"
#include "Utilities/Error.h"
#include "Video/AudioBuffer.h"
#include "Video/VideoFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts heap allocations made by this thread while `countingAllocations` is set.
namespace {
thread_local bool countingAllocations = false;
thread_local size_t allocationCount = 0;
}  // namespace

namespace doziv::allocations {
std::atomic<bool> countingOnAllThreads{false};
std::atomic<size_t> countOnAllThreads{0};
std::atomic<size_t> failAbove{SIZE_MAX};
}  // namespace doziv::allocations

// The replacements pair malloc with free themselves; GCC cannot see that through the inlined calls.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    if (countingAllocations) ++allocationCount;
    if (doziv::allocations::countingOnAllThreads.load(std::memory_order_relaxed))
        doziv::allocations::countOnAllThreads.fetch_add(1, std::memory_order_relaxed);
    if (size > doziv::allocations::failAbove.load(std::memory_order_relaxed)) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace doziv {
namespace {

TEST(VideoFrame, PlanesAndStridesAreAligned) {
    struct Case {
        PixelFormat format;
        int width, height;
    };
    for (auto c : {Case{PixelFormat::BGRA, 1, 1}, Case{PixelFormat::BGRA, 1921, 3},
                   Case{PixelFormat::NV12, 2, 2}, Case{PixelFormat::NV12, 1366, 768}}) {
        auto frame = VideoFrame::make(c.format, c.width, c.height);
        for (int plane = 0; plane < frame->planeCount(); ++plane) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(frame->data(plane)) % 64, 0u) << c.width;
            EXPECT_EQ(frame->stride(plane) % 64, 0) << c.width;
            EXPECT_GE(frame->stride(plane), frame->rowBytes(plane));
        }
        if (c.format == PixelFormat::NV12) {
            EXPECT_EQ(frame->planeHeight(1), c.height / 2);
            EXPECT_EQ(frame->rowBytes(1), c.width);
            // The chroma plane follows the luma plane without overlapping it.
            EXPECT_GE(frame->data(1), frame->data(0) + static_cast<size_t>(frame->stride(0)) * c.height);
        }
    }
}

TEST(VideoFrame, RefusesBadSizes) {
    EXPECT_THROW(VideoFrame::make(PixelFormat::NV12, 3, 2), Error);
    EXPECT_THROW(VideoFrame::make(PixelFormat::NV12, 2, 5), Error);
    EXPECT_THROW(VideoFrame::make(PixelFormat::BGRA, 0, 2), Error);
    EXPECT_THROW(FramePool::make(PixelFormat::NV12, 641, 480), Error);
}

TEST(FramePool, RecyclesFramesWithoutAllocatingOnceWarm) {
    auto pool = FramePool::make(PixelFormat::BGRA, 64, 32, 4);
    {
        auto a = pool->acquire();
        auto b = pool->acquire();
    }
    EXPECT_EQ(pool->idleCount(), 2u);
    EXPECT_EQ(pool->totalAllocated(), 2u);

    allocationCount = 0;
    countingAllocations = true;
    for (int i = 0; i < 100; ++i) {
        auto a = pool->acquire();
        auto b = pool->acquire();
        a->pts = MediaTime(i, 30);
    }
    countingAllocations = false;
    EXPECT_EQ(allocationCount, 0u);
    EXPECT_EQ(pool->totalAllocated(), 2u);
}

TEST(FramePool, ReturnedFrameIsResetAndIdleIsBounded) {
    auto pool = FramePool::make(PixelFormat::NV12, 16, 16, 1);
    VideoFrame* first = nullptr;
    {
        auto a = pool->acquire();
        auto b = pool->acquire();
        first = a.get();
        a->pts = MediaTime(5, 1);
        a->setFullRange(true);
    }
    EXPECT_EQ(pool->idleCount(), 1u);  // the second frame was freed, not kept
    auto again = pool->acquire();
    EXPECT_FALSE(again->pts.isValid());
    EXPECT_FALSE(again->fullRange());
    (void)first;
}

TEST(FramePool, FrameOutlivingItsPoolIsFreed) {
    auto pool = FramePool::make(PixelFormat::BGRA, 8, 8);
    auto frame = pool->acquire();
    std::weak_ptr<FramePool> weakPool = pool;
    pool.reset();
    EXPECT_TRUE(weakPool.expired());
    frame->fill(1, 2, 3, 4);
    frame.reset();  // must not touch the destroyed pool (checked under sanitizers)
}

TEST(AudioBuffer, DurationIsFrameCountOnTheSampleRate) {
    AudioBuffer buffer;
    buffer.format = {44100, 2};
    buffer.samples.resize(2 * 441);
    EXPECT_EQ(buffer.frameCount(), 441u);
    EXPECT_EQ(buffer.duration().value, 441);
    EXPECT_EQ(buffer.duration().timescale, 44100);
    EXPECT_DOUBLE_EQ(buffer.duration().seconds(), 0.01);
    buffer.format.sampleRate = 0;
    EXPECT_FALSE(buffer.duration().isValid());
}

}  // namespace
}  // namespace doziv
