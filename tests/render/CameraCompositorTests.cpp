#include "Render/CameraCompositor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace doziv {
namespace {

std::shared_ptr<VideoFrame> solid(int width, int height, uint8_t b, uint8_t g, uint8_t r) {
    auto f = VideoFrame::make(PixelFormat::BGRA, width, height);
    f->fill(b, g, r, 255);
    return f;
}

const uint8_t* at(const VideoFrame& f, int x, int y) {
    return f.data() + y * f.stride() + x * 4;
}

// A 48 × 48 square bubble at (32, 42) on a 320 × 180 canvas.
PIPConfiguration square(double cornerFraction = 0.2) {
    PIPConfiguration c;
    c.normalizedPosition = {0.1, 0.5};
    c.normalizedSize = {0.15, 0.15};
    c.cornerRadiusFraction = cornerFraction;
    return c;
}

constexpr Size canvas{320, 180};

TEST(CameraCompositor, CameraInsideTheBubbleScreenAround) {
    CameraCompositor compositor(square());
    const auto screen = solid(320, 180, 255, 255, 255), camera = solid(64, 64, 0, 0, 200);
    const auto out = compositor.composite(*screen, *camera, canvas);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width(), 320);
    EXPECT_EQ(at(*out, 56, 66)[2], 200);  // the bubble's middle shows the camera
    EXPECT_EQ(at(*out, 56, 66)[0], 0);
    EXPECT_EQ(at(*out, 200, 100)[0], 255);  // elsewhere the screen
    EXPECT_EQ(at(*out, 33, 43)[0], 255);    // the rounded corner leaves the screen showing
}

TEST(CameraCompositor, BandsAroundAFittedScreenAreClearedEvenInAReusedBuffer) {
    CameraCompositor compositor(square());
    const auto camera = solid(64, 64, 0, 0, 200);
    // Fill the pool's buffer with white first, then fit a 16:10 screen into the 16:9 canvas.
    compositor.composite(*solid(320, 180, 255, 255, 255), *camera, canvas);
    const auto out = compositor.composite(*solid(256, 160, 0, 180, 0), *camera, canvas);
    ASSERT_TRUE(out);
    // The screen is 288 × 180 with 16-pixel bands at the sides.
    for (int x : {0, 15, 304, 319}) {
        const uint8_t* p = at(*out, x, 120);
        EXPECT_EQ(p[0] + p[1] + p[2], 0) << x;
        EXPECT_EQ(p[3], 255) << x;
    }
    EXPECT_EQ(at(*out, 160, 120)[1], 180);
}

TEST(CameraCompositor, WideCameraIsFittedIntoTheBubbleWithBandsAboveAndBelow) {
    CameraCompositor compositor(square(0));
    const auto out =
        compositor.composite(*solid(320, 180, 255, 255, 255), *solid(160, 90, 0, 0, 200), canvas);
    ASSERT_TRUE(out);
    // 48 wide, 27 high, centred: rows 52.5 to 79.5 of the bubble's 42 to 90.
    EXPECT_EQ(at(*out, 56, 66)[2], 200);
    EXPECT_EQ(at(*out, 56, 45)[2], 0);
    EXPECT_EQ(at(*out, 56, 45)[0], 0);
    EXPECT_EQ(at(*out, 56, 87)[2], 0);
}

TEST(CameraCompositor, ShadowFallsOutsideTheBubbleAndBorderIsDrawn) {
    auto configuration = square();
    configuration.shadowEnabled = true;
    configuration.shadowRadius = 8;
    configuration.shadowOpacity = 1;
    CameraCompositor compositor(configuration);
    const auto screen = solid(320, 180, 255, 255, 255), camera = solid(64, 64, 0, 0, 200);
    auto out = compositor.composite(*screen, *camera, canvas);
    ASSERT_TRUE(out);
    EXPECT_LT(at(*out, 56, 93)[0], 200);  // below the bubble: darkened by the shadow
    EXPECT_EQ(at(*out, 200, 100)[0], 255);

    configuration.shadowEnabled = false;
    configuration.borderWidth = 4;
    configuration.borderColor = {0, 1, 0, 1};
    compositor.configure(configuration);
    out = compositor.composite(*screen, *camera, canvas);
    EXPECT_EQ(at(*out, 56, 93)[0], 255);
    const uint8_t* edge = at(*out, 56, 42);  // the top edge carries the green border
    EXPECT_GT(edge[1], 200);
    EXPECT_LT(edge[2], 60);
}

TEST(CameraCompositor, DragFreezesTheConfigurationAndProviderFeedsIt) {
    NotificationCenter center;
    CameraCompositor compositor(square());
    compositor.startObservingDragState(center);
    const auto screen = solid(320, 180, 255, 255, 255), camera = solid(64, 64, 0, 0, 200);
    auto moved = square();
    moved.normalizedPosition = {0.6, 0.5};  // bubble at x = 192

    center.post(CameraCompositor::dragNotificationName, {{"isDragging", true}});
    compositor.configure(moved);
    EXPECT_EQ(compositor.getConfiguration().normalizedPosition.x, 0.6);
    auto out = compositor.composite(*screen, *camera, canvas);
    EXPECT_EQ(at(*out, 56, 66)[2], 200);  // still where the drag began
    center.post(CameraCompositor::dragNotificationName, {{"isDragging", "no"}});  // ignored
    out = compositor.composite(*screen, *camera, canvas);
    EXPECT_EQ(at(*out, 56, 66)[2], 200);
    center.post(CameraCompositor::dragNotificationName, {{"isDragging", false}});
    out = compositor.composite(*screen, *camera, canvas);
    EXPECT_EQ(at(*out, 216, 66)[2], 200);

    bool provide = false;
    compositor.setLiveConfigProvider([&]() -> std::optional<PIPConfiguration> {
        if (!provide) return std::nullopt;
        return square();
    });
    out = compositor.composite(*screen, *camera, canvas);
    EXPECT_EQ(at(*out, 216, 66)[2], 200);  // none from the provider: the current one
    provide = true;
    out = compositor.composite(*screen, *camera, canvas);
    EXPECT_EQ(at(*out, 56, 66)[2], 200);
    EXPECT_EQ(compositor.getConfiguration().normalizedPosition.x, 0.1);
}

TEST(CameraCompositor, EmptyInputsAndTimings) {
    CameraCompositor compositor(square());
    const auto screen = solid(320, 180, 255, 255, 255);
    const auto nv12 = VideoFrame::make(PixelFormat::NV12, 64, 64);
    EXPECT_FALSE(compositor.composite(*screen, *nv12, canvas));
    EXPECT_FALSE(compositor.composite(*screen, *screen, Size{0, 180}));
    const auto none = compositor.measurePerformance(*screen, *screen, canvas, 0);
    EXPECT_TRUE(std::isnan(none.average));
    EXPECT_EQ(none.minimum, 0);
    EXPECT_EQ(none.maximum, 0);
    const auto some = compositor.measurePerformance(*screen, *screen, canvas, 3);
    EXPECT_LE(some.minimum, some.average);
    EXPECT_LE(some.average, some.maximum);
}

}  // namespace
}  // namespace doziv
