#include "Video/PixelBufferPoolManager.h"

#include <gtest/gtest.h>

namespace doziv {
namespace {

TEST(PixelBufferPoolManager, CountsBuffersAndNeverGoesBelowZero) {
    PixelBufferPoolManager manager({64, 32, kPixelFormat32BGRA, 3});
    EXPECT_EQ(manager.getBuffer(), nullptr);  // before initialize
    manager.initialize();
    EXPECT_EQ(manager.statistics().total, 3);
    EXPECT_EQ(manager.statistics().inUse, 0);
    auto a = manager.getBuffer();
    auto b = manager.getBuffer();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->format(), PixelFormat::BGRA);
    EXPECT_EQ(manager.statistics().inUse, 2);
    manager.returnBuffer(a);
    manager.returnBuffer(b);
    manager.returnBuffer(b);
    EXPECT_EQ(manager.statistics().inUse, 0);
    manager.flush();
    manager.invalidate();
    EXPECT_EQ(manager.getBuffer(), nullptr);
    EXPECT_EQ(manager.statistics().total, 0);
}

TEST(PixelBufferPoolManager, FailedCreationKeepsThePreviousPool) {
    PixelBufferPoolManager good({64, 32, kPixelFormat420YpCbCr8BiPlanarFullRange, 2});
    good.initialize();
    auto frame = good.getBuffer();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->format(), PixelFormat::NV12);
    EXPECT_TRUE(frame->fullRange());

    struct Case {
        PixelBufferPoolConfiguration configuration;
        std::string text;
    };
    const Case cases[] = {
        {{64, 32, fourCharCode("abcd"), 2}, "Failed to create pixel buffer pool: -6680"},
        {{63, 32, kPixelFormat420YpCbCr8BiPlanarVideoRange, 2}, "Failed to create pixel buffer pool: -6661"},
    };
    for (const auto& c : cases) {
        PixelBufferPoolManager manager(c.configuration);
        try {
            manager.initialize();
            ADD_FAILURE() << c.text;
        } catch (const PixelBufferPoolError& e) {
            EXPECT_EQ(e.code(), PixelBufferPoolErrorCode::creationFailed);
            EXPECT_EQ(e.description(), c.text);
        }
        EXPECT_EQ(manager.getBuffer(), nullptr);
    }
    EXPECT_EQ(PixelBufferPoolError::poolNotInitialized().description(), "Pixel buffer pool not initialized");
    EXPECT_EQ(PixelBufferPoolError::bufferAllocationFailed(-1).description(),
              "Failed to allocate pixel buffer: -1");
}

}  // namespace
}  // namespace doziv
