#include "Raster/CoverageMask.h"
#include "Raster/GaussianBlur.h"
#include "Raster/PixelOps.h"
#include "Raster/RasterContext.h"
#include "Raster/Resampler.h"
#include "Utilities/ThreadPool.h"
#include "Video/VideoFrame.h"
#include "support/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>

namespace doziv {
namespace {

// A busy premultiplied test picture: gradients, hard edges and translucent pixels.
std::shared_ptr<VideoFrame> pattern(int width, int height, uint32_t seed = 1) {
    auto frame = VideoFrame::make(PixelFormat::BGRA, width, height);
    uint32_t state = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            uint8_t* p = frame->data() + y * frame->stride() + 4 * x;
            const uint8_t a = ((x / 7 + y / 5) % 4 == 0) ? static_cast<uint8_t>(state >> 24) : 255;
            p[3] = a;
            p[0] = static_cast<uint8_t>((x * 3) % 256 * a / 255);
            p[1] = static_cast<uint8_t>(((y * 5) ^ (state >> 16)) % 256 * a / 255);
            p[2] = static_cast<uint8_t>(((x + y) % 2 ? 255 : 0) * a / 255);
        }
    return frame;
}

bool samePixels(const VideoFrame& a, const VideoFrame& b) {
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.data() + y * a.stride(), b.data() + y * b.stride(), a.width() * 4) != 0)
            return false;
    return true;
}

using Operation = std::function<void(const PixelView& destination, RasterContext& context)>;

struct OperationCase {
    std::string name;
    Operation run;
};

std::vector<OperationCase> operations() {
    static auto source = pattern(331, 187, 7);
    static auto overlay = pattern(120, 90, 9);
    const PixelView src = PixelView::of(*source);
    const PixelView over = PixelView::of(*overlay);
    std::vector<OperationCase> cases;
    cases.push_back({"enlarge sub-pixel crop (Lanczos)", [src](const PixelView& d, RasterContext& c) {
                         Resampler r;
                         r.draw(src, Rect(40.25, 30.75, 101.5, 57.3), d, {3, 2, 317, 176}, {}, c);
                     }});
    cases.push_back({"reduce (area bilinear)", [src](const PixelView& d, RasterContext& c) {
                         Resampler r;
                         r.draw(src, Rect(0, 0, 331, 187), d, {10, 10, 97, 61}, {}, c);
                     }});
    cases.push_back({"bilinear over with mask and opacity", [src](const PixelView& d, RasterContext& c) {
                         CoverageMask mask;
                         mask.setRoundedRect(60.5, 20.25, 150, 150, 75);
                         Resampler::Options o;
                         o.filter = ResampleFilter::bilinear;
                         o.blend = BlendMode::sourceOver;
                         o.opacity = 200;
                         o.mask = &mask;
                         Resampler r;
                         r.draw(src, Rect(100.3, 20.1, 80.2, 80.2), d, {60, 20, 151, 151}, o, c);
                     }});
    cases.push_back({"draw over, fill through a ring", [over](const PixelView& d, RasterContext& c) {
                         PixelOps::drawOver(d, over, 33, 41, 180, nullptr, c);
                         CoverageMask ring;
                         ring.setRing(100.5, 50.5, 90, 70, 35, 4.5);
                         PixelOps::fillMasked(d, ring, PixelColor::fromStraight(1, 0.5, 0.25, 0.9), 230, c);
                     }});
    cases.push_back({"blur sigma 3", [](const PixelView& d, RasterContext& c) {
                         GaussianBlur b;
                         b.apply(d, 3, c);
                     }});
    cases.push_back({"blur sigma 24 (reduced)", [](const PixelView& d, RasterContext& c) {
                         GaussianBlur b;
                         b.apply(d, 24, c);
                     }});
    cases.push_back({"colour matrix and pixelate", [](const PixelView& d, RasterContext& c) {
                         PixelOps::applyColorMatrix(d, PixelOps::opacityMatrix(0.6), c);
                         PixelOps::pixelate(d, {17, 9, 200, 100}, 9, c);
                     }});
    return cases;
}

// The same picture whatever the kernels and the thread count.
TEST(RasterKernels, VectorAndScalarWithOneOrSixteenThreadsGiveTheSameBytes) {
    ThreadPool one(1), sixteen(16);
    RasterContext contexts[] = {
        RasterContext(one, KernelChoice::scalar), RasterContext(one, KernelChoice::best),
        RasterContext(sixteen, KernelChoice::scalar), RasterContext(sixteen, KernelChoice::best)};
    for (const auto& operation : operations()) {
        std::shared_ptr<VideoFrame> reference;
        for (auto& context : contexts) {
            auto frame = pattern(320, 180, 3);
            operation.run(PixelView::of(*frame), context);
            if (!reference) {
                reference = frame;
                EXPECT_FALSE(samePixels(*frame, *pattern(320, 180, 3)))
                    << operation.name << " changed nothing";
                continue;
            }
            EXPECT_TRUE(samePixels(*reference, *frame))
                << operation.name << " differs with " << context.pool().threadCount() << " threads, vector "
                << context.vector();
        }
    }
}

TEST(RasterKernels, ResamplingKeepsWholePixelsAndFlatColours) {
    RasterContext& context = RasterContext::shared();
    auto source = pattern(64, 48);
    // One source pixel per destination pixel at a whole offset is an exact copy.
    auto copy = VideoFrame::make(PixelFormat::BGRA, 32, 24);
    Resampler resampler;
    resampler.draw(PixelView::of(*source), Rect(10, 5, 32, 24), PixelView::of(*copy), {0, 0, 32, 24}, {},
                   context);
    for (int y = 0; y < 24; ++y)
        ASSERT_EQ(std::memcmp(copy->data() + y * copy->stride(),
                              source->data() + (y + 5) * source->stride() + 40, 128),
                  0)
            << y;
    // A flat colour stays exactly flat through enlarging and reducing filters.
    auto flat = VideoFrame::make(PixelFormat::BGRA, 50, 40);
    flat->fill(40, 80, 120, 200);
    for (auto size : {PixelRect{0, 0, 173, 91}, PixelRect{0, 0, 7, 5}}) {
        auto out = VideoFrame::make(PixelFormat::BGRA, size.width, size.height);
        resampler.draw(PixelView::of(*flat), Rect(3.3, 2.7, 41.1, 30.9), PixelView::of(*out), size, {},
                       context);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const uint8_t* p = out->data() + y * out->stride() + 4 * x;
                ASSERT_TRUE(p[0] == 40 && p[1] == 80 && p[2] == 120 && p[3] == 200) << x << "," << y;
            }
    }
    // Sub-pixel centres: enlarging a black|white pair 4× with bilinear puts the ramp's middle between them.
    auto pair = VideoFrame::make(PixelFormat::BGRA, 2, 1);
    const uint8_t pixels[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    std::memcpy(pair->data(), pixels, 8);
    auto wide = VideoFrame::make(PixelFormat::BGRA, 8, 1);
    Resampler::Options bilinear;
    bilinear.filter = ResampleFilter::bilinear;
    resampler.draw(PixelView::of(*pair), Rect(0, 0, 2, 1), PixelView::of(*wide), {0, 0, 8, 1}, bilinear,
                   context);
    const int expected[8] = {0, 0, 32, 96, 159, 223, 255, 255};  // centres at -0.375, -0.125, 0.125, …
    for (int x = 0; x < 8; ++x) EXPECT_NEAR(wide->data()[4 * x], expected[x], 1) << x;
}

TEST(RasterKernels, LanczosRingingNeverLeavesColourAboveAlpha) {
    auto source = VideoFrame::make(PixelFormat::BGRA, 8, 8);
    source->fill(0, 0, 0, 0);
    for (int y = 0; y < 8; ++y)
        std::memset(source->data() + y * source->stride() + 16, 255, 8);  // opaque white bar
    auto out = VideoFrame::make(PixelFormat::BGRA, 64, 64);
    Resampler resampler;
    resampler.draw(PixelView::of(*source), Rect(0, 0, 8, 8), PixelView::of(*out), {0, 0, 64, 64}, {},
                   RasterContext::shared());
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t* p = out->data() + y * out->stride() + 4 * x;
            ASSERT_LE(std::max({p[0], p[1], p[2]}), p[3]) << x << "," << y;
        }
}

TEST(RasterKernels, SourceOverMatchesThePremultipliedFormula) {
    struct Case {
        PixelColor over, under;
        uint8_t opacity;
        PixelColor expected;
    };
    const Case cases[] = {
        {{255, 255, 255, 255}, {0, 0, 0, 255}, 128, {128, 128, 128, 255}},  // half white on black
        {{0, 0, 128, 128}, {255, 0, 0, 255}, 255, {127, 0, 128, 255}},      // half-alpha red on blue
        {{10, 20, 30, 40}, {50, 60, 70, 80}, 0, {50, 60, 70, 80}},          // zero opacity: untouched
        {{0, 0, 0, 0}, {1, 2, 3, 4}, 255, {1, 2, 3, 4}},                    // transparent source
    };
    RasterContext& context = RasterContext::shared();
    for (const auto& c : cases) {
        auto under = VideoFrame::make(PixelFormat::BGRA, 9, 1);
        under->fill(c.under.b, c.under.g, c.under.r, c.under.a);
        auto over = VideoFrame::make(PixelFormat::BGRA, 9, 1);
        over->fill(c.over.b, c.over.g, c.over.r, c.over.a);
        PixelOps::drawOver(PixelView::of(*under), PixelView::of(*over), 0, 0, c.opacity, nullptr, context);
        for (int x = 0; x < 9; ++x) {  // the vector body and the scalar tail agree
            const uint8_t* p = under->data() + 4 * x;
            EXPECT_EQ((PixelColor{p[0], p[1], p[2], p[3]}), c.expected) << int(c.opacity) << " at " << x;
        }
    }
}

TEST(RasterKernels, ShapesCoverTheirAreaWithSoftEdges) {
    struct Case {
        const char* name;
        double x, y, w, h, radius;
        double area;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {"circle", 10.5, 7.25, 100, 100, 50, pi * 50 * 50},
        {"capsule", 3, 4, 160, 60, 30, 100 * 60 + pi * 30 * 30},
        {"rounded rect", 0.5, 0.5, 120, 80, 16, 120 * 80 - (4 - pi) * 16 * 16},
        {"rectangle", 2, 2, 50, 40, 0, 2000},
    };
    for (const auto& c : cases) {
        CoverageMask mask;
        mask.setRoundedRect(c.x, c.y, c.w, c.h, c.radius);
        double sum = 0;
        bool partial = false;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x) {
                sum += mask.row(y)[x] / 255.0;
                partial |= mask.row(y)[x] > 0 && mask.row(y)[x] < 255;
            }
        EXPECT_NEAR(sum, c.area, c.area * 0.004) << c.name;
        EXPECT_EQ(mask.at(static_cast<int>(c.x + c.w / 2), static_cast<int>(c.y + c.h / 2)), 255) << c.name;
        if (c.radius > 0) {
            EXPECT_TRUE(partial) << c.name << " has no anti-aliased edge";
            EXPECT_EQ(mask.at(static_cast<int>(c.x) + 1, static_cast<int>(c.y) + 1), 0)
                << c.name << " corner";
        }
    }
    // Degenerate input gives an empty plane, not a crash.
    CoverageMask empty;
    empty.setRoundedRect(0, 0, NAN, 10, 3);
    EXPECT_EQ(empty.width() * empty.height(), 0);
}

TEST(RasterKernels, BlurKeepsFlatPicturesAndSpreadsAnImpulse) {
    RasterContext& context = RasterContext::shared();
    for (double sigma : {2.0, 6.0, 30.0}) {
        auto flat = VideoFrame::make(PixelFormat::BGRA, 200, 120);
        flat->fill(30, 60, 90, 255);
        GaussianBlur blur;
        blur.apply(PixelView::of(*flat), sigma, context);
        for (int y = 0; y < 120; y += 7)
            for (int x = 0; x < 200; x += 11)
                ASSERT_NEAR(flat->data()[y * flat->stride() + 4 * x + 2], 90, 1) << sigma;
    }
    // A white square on black: the blur's spread grows with sigma and its total stays.
    for (double sigma : {3.0, 12.0}) {
        auto frame = VideoFrame::make(PixelFormat::BGRA, 200, 200);
        frame->fill(0, 0, 0, 255);
        PixelOps::fill(PixelView::of(*frame), {90, 90, 20, 20}, {255, 255, 255, 255}, context);
        GaussianBlur blur;
        blur.apply(PixelView::of(*frame), sigma, context);
        double total = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) total += frame->data()[y * frame->stride() + 4 * x];
        EXPECT_NEAR(total / 255, 400, 400 * 0.03) << sigma;
        const int centre = frame->data()[100 * frame->stride() + 400];
        const int away = frame->data()[100 * frame->stride() + 4 * (100 + static_cast<int>(2 * sigma) + 10)];
        EXPECT_GT(centre, away) << sigma;
        EXPECT_GT(away, 0) << sigma;
    }
    int sizes[3];
    GaussianBlur::boxSizes(5, sizes);
    const double variance = (sizes[0] * sizes[0] + sizes[1] * sizes[1] + sizes[2] * sizes[2] - 3) / 12.0;
    EXPECT_NEAR(std::sqrt(variance), 5, 0.3);
}

// Drawing frame after frame allocates nothing once the geometry has been seen.
TEST(RasterKernels, NoAllocationsPerFrameAfterWarmUp) {
    ThreadPool pool(8);
    RasterContext context(pool);
    auto source = pattern(640, 360);
    auto pool1080 = FramePool::make(PixelFormat::BGRA, 320, 180);
    Resampler resampler;
    GaussianBlur blur;
    CoverageMask bubble;
    auto drawFrame = [&](int i) {
        auto frame = pool1080->acquire();
        const double zoom = 1 + 0.02 * (i % 20);
        Resampler::Options options;
        resampler.draw(PixelView::of(*source), Rect(10 + i % 7, 5, 620 / zoom, 350 / zoom),
                       PixelView::of(*frame), {0, 0, 320, 180}, options, context);
        blur.apply(PixelView::of(*frame), 4, context);
        bubble.setRoundedRect(220.5, 80.5, 90, 90, 45);
        PixelOps::fillMasked(PixelView::of(*frame), bubble, {255, 255, 255, 255}, 255, context);
    };
    for (int i = 0; i < 40; ++i) drawFrame(i);
    testAllocations::count = 0;
    testAllocations::counting = true;
    for (int i = 0; i < 40; ++i) drawFrame(i);
    testAllocations::counting = false;
    EXPECT_EQ(testAllocations::count.load(), 0u);
}

}  // namespace
}  // namespace doziv
