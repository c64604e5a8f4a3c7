#include "Composition/ZoomCameraLayerInstruction.h"
#include "Compositor/ZoomCameraLayerCompositor.h"
#include "Raster/PixelOps.h"
#include "Raster/RasterContext.h"
#include "Utilities/ThreadPool.h"
#include "Video/VideoFrame.h"
#include "support/GoldenImage.h"
#include "support/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <string>

namespace doziv {
namespace {

constexpr int kWidth = 320, kHeight = 180;

// A synthetic screen: four coloured quadrants with a white grid every 40 pixels.
std::shared_ptr<VideoFrame> screenPicture(int width = 1280, int height = 720) {
    auto frame = VideoFrame::make(PixelFormat::BGRA, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = frame->data() + y * frame->stride() + 4 * x;
            const bool right = x >= width / 2, bottom = y >= height / 2;
            const bool grid = (x % (width / 32)) == 0 || (y % (height / 18)) == 0;
            p[0] = grid ? 255 : (right ? 200 : 30);   // blue
            p[1] = grid ? 255 : (bottom ? 180 : 40);  // green
            p[2] = grid ? 255 : (!right ? 220 : 50);  // red
            p[3] = 255;
        }
    return frame;
}

// A camera picture: left half orange, right half teal, so mirroring shows.
std::shared_ptr<VideoFrame> cameraPicture() {
    auto frame = VideoFrame::make(PixelFormat::BGRA, 320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            uint8_t* p = frame->data() + y * frame->stride() + 4 * x;
            const bool left = x < 160;
            p[0] = left ? 20 : 170;
            p[1] = left ? 140 : 160;
            p[2] = left ? 250 : 20;
            p[3] = 255;
        }
    return frame;
}

ZoomCameraLayerInstruction::Fields baseFields() {
    ZoomCameraLayerInstruction::Fields f;
    f.start = 0;
    f.end = 10;
    f.masterRect = Rect(0, 0, 1280, 720);
    f.outputSize = Size{kWidth, kHeight};
    f.cameraTrackID = 2;
    ZoomCameraEvent placement;
    placement.t = 0;
    placement.x = 960;
    placement.y = 420;
    placement.w = 240;
    placement.h = 240;
    f.cameraTimeline.events = {placement};
    f.cameraTimeline.style.shape = "circle";
    f.cameraTimeline.style.cornerRadiusFraction = 0.5;
    f.cameraTimeline.style.borderWidth = 12;  // 2 pixels at 180 lines
    f.cameraTimeline.style.borderColor = std::vector<double>{1, 1, 1, 1};
    f.cameraTimeline.style.shadowEnabled = true;
    return f;
}

std::array<int, 4> probe(const VideoFrame& frame, int x, int y) {
    const uint8_t* p = frame.data() + y * frame.stride() + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

void expectNear(std::array<int, 4> actual, std::array<int, 4> expected, int tolerance,
                const std::string& what) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " channel " << c;
}

std::shared_ptr<VideoFrame> render(const ZoomCameraLayerInstruction& instruction, double time,
                                   RasterContext& context = RasterContext::shared()) {
    static auto screen = screenPicture();
    static auto camera = cameraPicture();
    ZoomCameraLayerCompositor compositor(context);
    auto output = VideoFrame::make(PixelFormat::BGRA, kWidth, kHeight);
    compositor.renderFrame(instruction, time, screen.get(), camera.get(), *output);
    return output;
}

TEST(CompositorFrame, ZoomedScreenWithRoundBubble) {
    auto fields = baseFields();
    // Zoomed 2× into the top-left quadrant.
    fields.zoomCrop = [](double) { return Rect(0, 0, 640, 360); };
    const auto frame = render(ZoomCameraLayerInstruction(fields), 1);
    // The crop fills the frame: the top-left quadrant's colour everywhere off the grid, bubble aside.
    expectNear(probe(*frame, 30, 30), {30, 40, 220, 255}, 2, "zoomed screen");
    expectNear(probe(*frame, 150, 90), {30, 40, 220, 255}, 2, "zoomed screen");
    // Bubble (960, 420, 240, 240) in master space → (240, 105, 60, 60) in the 320×180 output: camera
    // inside, the border at its rim, the screen at its bounding box's corner.
    expectNear(probe(*frame, 258, 135), {20, 140, 250, 255}, 2, "camera left half");
    expectNear(probe(*frame, 282, 135), {170, 160, 20, 255}, 2, "camera right half");
    expectNear(probe(*frame, 270, 106), {255, 255, 255, 255}, 40, "border ring at the top");
    const auto corner = probe(*frame, 241, 106);
    EXPECT_NEAR(corner[2], 220, 40) << "screen shows past the round corner";

    // Mirrored: the halves swap.
    fields.cameraTimeline.mirrored = true;
    const auto flipped = render(ZoomCameraLayerInstruction(fields), 1);
    expectNear(probe(*flipped, 258, 135), {170, 160, 20, 255}, 2, "mirrored left");
    expectNear(probe(*flipped, 282, 135), {20, 140, 250, 255}, 2, "mirrored right");
}

TEST(CompositorFrame, HiddenOrFadedBubble) {
    auto fields = baseFields();
    ZoomCameraEvent hidden;
    hidden.t = 5;
    hidden.visible = false;
    fields.cameraTimeline.events.push_back(hidden);
    ZoomCameraLayerInstruction instruction(fields);
    const auto shown = render(instruction, 1);
    const auto fading = render(instruction, 5.125);
    const auto gone = render(instruction, 6);
    // The bubble centre: camera, then halfway blended with the screen, then the screen.
    const int cameraBlue = probe(*shown, 262, 135)[0];
    const int screenBlue = probe(*gone, 262, 135)[0];
    const int fadingBlue = probe(*fading, 262, 135)[0];
    EXPECT_NEAR(cameraBlue, 20, 2);
    EXPECT_NEAR(screenBlue, 200, 2);
    EXPECT_GT(fadingBlue, cameraBlue + 40);
    EXPECT_LT(fadingBlue, screenBlue - 40);
}

TEST(CompositorFrame, CardLookOverSolidBackdrop) {
    auto fields = baseFields();
    fields.cameraTrackID = 0;
    fields.style = CompositorRenderStyle::blurredBackdropPreset();
    fields.style.background.kind = CompositorBackdrop::Kind::solid;
    fields.style.background.hex = "#204060";
    fields.style.shadowOpacity = 0;
    const auto frame = render(ZoomCameraLayerInstruction(fields), 0);
    // Card (0.88 of the output) centred: backdrop at the frame's corner, screen in the card's middle.
    expectNear(probe(*frame, 2, 2), {0x60, 0x40, 0x20, 255}, 0, "backdrop");
    expectNear(probe(*frame, 60, 50), {30, 40, 220, 255}, 3, "screen on the card");
    // The card's rounded corner (radius 24 × 180/1080 = 4 px) leaves its very corner pixel to the backdrop.
    const auto cardCorner = probe(*frame, 19, 10);
    EXPECT_NEAR(cardCorner[0], 0x60, 30);
}

TEST(CompositorFrame, SameBytesWithOneOrSixteenThreadsAndScalarKernels) {
    auto fields = baseFields();
    fields.style = CompositorRenderStyle::blurredBackdropPreset();
    fields.zoomCrop = [](double t) { return Rect(100 + t, 50, 800.5, 450.25); };
    ZoomCameraLayerInstruction instruction(fields);
    ThreadPool one(1), sixteen(16);
    RasterContext reference(one, KernelChoice::scalar), fast(sixteen, KernelChoice::best);
    const auto a = render(instruction, 3.3, reference);
    const auto b = render(instruction, 3.3, fast);
    for (int y = 0; y < kHeight; ++y)
        ASSERT_EQ(std::memcmp(a->data() + y * a->stride(), b->data() + y * b->stride(), kWidth * 4), 0)
            << "row " << y;
}

TEST(CompositorFrame, NoAllocationsPerFrameAfterWarmUp) {
    auto fields = baseFields();
    fields.style = CompositorRenderStyle::blurredBackdropPreset();
    fields.zoomCrop = [](double t) {
        const double zoom = 1 + (static_cast<int>(t * 10) % 10) * 0.1;
        return Rect(0, 0, 1280 / zoom, 720 / zoom);
    };
    ZoomCameraLayerInstruction instruction(fields);
    auto screen = screenPicture();
    auto camera = cameraPicture();
    ThreadPool pool(8);
    RasterContext context(pool);
    ZoomCameraLayerCompositor compositor(context);
    auto outputs = FramePool::make(PixelFormat::BGRA, 640, 360);
    auto frame = [&](int i) {
        auto out = outputs->acquire();
        compositor.renderFrame(instruction, i / 10.0, screen.get(), camera.get(), *out);
    };
    for (int i = 0; i < 30; ++i) frame(i);
    testAllocations::count = 0;
    testAllocations::counting = true;
    for (int i = 0; i < 30; ++i) frame(i);
    testAllocations::counting = false;
    EXPECT_EQ(testAllocations::count.load(), 0u);
}

TEST(CompositorRequests, CancelUnexpectedInstructionAndMissingBuffer) {
    struct OtherInstruction : CompositionInstruction {
        double start() const override { return 0; }
        double end() const override { return 1; }
    };
    ZoomCameraLayerCompositor compositor(RasterContext::shared());
    auto instruction = std::make_shared<ZoomCameraLayerInstruction>(baseFields());
    auto screen = screenPicture(), camera = cameraPicture();
    struct Outcome {
        std::shared_ptr<VideoFrame> frame;
        int code = 0;
        std::string message;
    };
    auto submit = [&](std::shared_ptr<const CompositionInstruction> which, bool withBuffer,
                      std::shared_ptr<const VideoFrame> screenFrame) {
        auto promise = std::make_shared<std::promise<Outcome>>();
        ZoomCompositionRequest request;
        request.instruction = std::move(which);
        request.time = 1;
        request.screenFrame = std::move(screenFrame);
        request.cameraFrame = camera;
        if (withBuffer)
            request.newPixelBuffer = [] { return VideoFrame::make(PixelFormat::BGRA, kWidth, kHeight); };
        request.finish = [promise](std::shared_ptr<VideoFrame> frame,
                                   const ZoomCameraLayerCompositorError* error) {
            promise->set_value(
                Outcome{std::move(frame), error ? error->rawCode() : 0, error ? error->description() : ""});
        };
        auto future = promise->get_future();
        compositor.startRequest(std::move(request));
        return future;
    };
    auto ok = submit(instruction, true, screen).get();
    ASSERT_TRUE(ok.frame);
    EXPECT_EQ(ok.code, 0);

    auto other = submit(std::make_shared<OtherInstruction>(), true, screen).get();
    EXPECT_EQ(other.code, -1);
    EXPECT_EQ(other.message, "Unexpected instruction type");

    auto noBuffer = submit(instruction, false, screen).get();
    EXPECT_EQ(noBuffer.code, -4);
    EXPECT_EQ(noBuffer.message, "Could not allocate output buffer");

    // Hold the queue so the next request is accepted before the cancel and runs after it.
    std::promise<void> release;
    auto gate = release.get_future().share();
    ZoomCompositionRequest blocker;
    blocker.instruction = instruction;
    blocker.newPixelBuffer = [gate] {
        gate.wait();
        return VideoFrame::make(PixelFormat::BGRA, kWidth, kHeight);
    };
    blocker.finish = [](std::shared_ptr<VideoFrame>, const ZoomCameraLayerCompositorError*) {};
    compositor.startRequest(std::move(blocker));
    auto cancelled = submit(instruction, true, screen);
    compositor.cancelAllPendingVideoCompositionRequests();
    release.set_value();
    const auto outcome = cancelled.get();
    EXPECT_EQ(outcome.code, -3);
    EXPECT_EQ(outcome.message, "Request cancelled");

    // After the cancel (a seek) the kept screen frame is gone: a request without one shows black, not
    // the stale picture.
    auto afterSeek = submit(instruction, true, nullptr).get();
    ASSERT_TRUE(afterSeek.frame);
    expectNear(probe(*afterSeek.frame, 30, 30), {0, 0, 0, 255}, 0, "no stale screen after a seek");
}

TEST(CompositorGolden, BubbleShapesCardAndScene) {
    struct Case {
        std::string name;
        std::function<void(ZoomCameraLayerInstruction::Fields&)> edit;
    };
    const Case cases[] = {
        {"bubble-circle-zoomed",
         [](auto& f) { f.zoomCrop = [](double) { return Rect(320, 180, 640, 360); }; }},
        {"bubble-roundrect-shadow",
         [](auto& f) {
             f.cameraTimeline.style.shape = "roundRect";
             f.cameraTimeline.style.cornerRadiusFraction = 0.22;
             f.cameraTimeline.style.shadowRadius = 40;
             f.cameraTimeline.style.shadowOpacity = 0.6;
             f.cameraTimeline.style.shadowOffsetY = 20;
             auto& e = f.cameraTimeline.events[0];
             e.x = 80;
             e.y = 360;
             e.w = 320;
             e.h = 240;
         }},
        {"card-look-content-blur",
         [](auto& f) {
             f.style = CompositorRenderStyle::blurredBackdropPreset();
             f.zoomCrop = [](double) { return Rect(200, 100, 880, 495); };
         }},
        {"card-look-gradient",
         [](auto& f) {
             f.style = CompositorRenderStyle::blurredBackdropPreset();
             f.style.background.kind = CompositorBackdrop::Kind::gradient;
             f.style.background.topHex = "#3A1C71";
             f.style.background.bottomHex = "#FFAF7B";
             f.style.background.angle = 30;
         }},
    };
    for (const auto& c : cases) {
        auto fields = baseFields();
        c.edit(fields);
        const auto frame = render(ZoomCameraLayerInstruction(fields), 1);
        const auto result = test::compareWithGolden(PixelView::of(*frame), c.name);
        EXPECT_TRUE(result.matches) << c.name << ": " << result.message;
    }
}

}  // namespace
}  // namespace doziv
