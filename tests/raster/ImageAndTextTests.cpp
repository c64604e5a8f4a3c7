#include "Raster/CairoCanvas.h"
#include "Raster/FontRegistry.h"
#include "Raster/ImageDecoder.h"
#include "Raster/ImageEncoder.h"
#include "Raster/RasterContext.h"
#include "Raster/YuvConversion.h"
#include "Utilities/FileSystem.h"
#include "Video/VideoFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace doziv {
namespace {

std::string corpus(const std::string& name) {
    return fs::readFile(std::filesystem::path(DOZIV_SOURCE_DIR) / "fuzz/corpus/image_loader" / name);
}

std::shared_ptr<VideoFrame> decodeText(const std::string& bytes, const ImageDecoder::Limits& limits = {}) {
    return ImageDecoder::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), limits);
}

TEST(ImageDecoder, ReadsPngAndJpegOfEveryPixelLayout) {
    for (const char* name :
         {"seed-rgb.png", "seed-gray.png", "seed-rgba.png", "seed-palette.png", "seed.jpg"}) {
        const auto frame = decodeText(corpus(name));
        EXPECT_EQ(frame->width(), 16) << name;
        EXPECT_EQ(frame->height(), 12) << name;
        EXPECT_EQ(frame->data()[3], 255) << name;
    }
}

TEST(ImageDecoder, RoundTripKeepsPremultipliedPixels) {
    auto frame = VideoFrame::make(PixelFormat::BGRA, 5, 3);
    frame->fill(10, 20, 60, 128);  // premultiplied: colour at most alpha
    const std::string png = ImageEncoder::png(PixelView::of(*frame));
    const auto back = decodeText(png);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(back->data()[c], frame->data()[c], 1) << c;
}

// Hostile or damaged pictures end in an error of the right kind, never a crash or a huge allocation.
TEST(ImageDecoder, RefusesDamagedAndOversizedPictures) {
    struct Case {
        std::string name;
        std::string bytes;
        ImageDecoderErrorCode code;
    };
    std::string flipped = corpus("seed-rgb.png");
    flipped[40] = static_cast<char>(flipped[40] ^ 0x5a);  // inside the compressed data
    const Case cases[] = {
        {"truncated PNG", corpus("truncated.png"), ImageDecoderErrorCode::corrupt},
        {"truncated JPEG", corpus("truncated.jpg"), ImageDecoderErrorCode::corrupt},
        {"PNG claiming 100000²", corpus("huge-header.png"), ImageDecoderErrorCode::tooLarge},
        {"JPEG claiming 65000²", corpus("huge-header.jpg"), ImageDecoderErrorCode::tooLarge},
        {"damaged PNG data", flipped, ImageDecoderErrorCode::corrupt},
        {"not a picture", "GIF89a....", ImageDecoderErrorCode::unsupportedFormat},
        {"empty", "", ImageDecoderErrorCode::unreadable},
    };
    for (const auto& c : cases) {
        try {
            decodeText(c.bytes);
            ADD_FAILURE() << c.name << " decoded";
        } catch (const ImageDecoderError& error) {
            EXPECT_EQ(error.code(), c.code) << c.name << ": " << error.description();
        }
    }
    // The pixel cap applies to the product of the sides, before decoding.
    ImageDecoder::Limits small;
    small.maximumPixels = 100;
    try {
        decodeText(corpus("seed-rgb.png"), small);
        ADD_FAILURE() << "16 × 12 passed a 100-pixel cap";
    } catch (const ImageDecoderError& error) {
        EXPECT_EQ(error.code(), ImageDecoderErrorCode::tooLarge);
    }
}

// BT.709 with the range the frame declares: reference colours from the standard's matrices.
TEST(YuvConversion, Bt709LimitedAndFullRange) {
    struct Case {
        const char* name;
        bool fullRange;
        uint8_t y, cb, cr;
        int b, g, r;
    };
    const Case cases[] = {
        {"limited black", false, 16, 128, 128, 0, 0, 0},
        {"limited white", false, 235, 128, 128, 255, 255, 255},
        {"limited red", false, 63, 102, 240, 0, 0, 255},
        {"full black", true, 0, 128, 128, 0, 0, 0},
        {"full white", true, 255, 128, 128, 255, 255, 255},
        {"full red", true, 54, 99, 255, 0, 0, 255},
    };
    for (const auto& c : cases) {
        auto nv12 = VideoFrame::make(PixelFormat::NV12, 16, 4);
        nv12->fill(c.y, c.cb, c.cr);
        nv12->setFullRange(c.fullRange);
        auto out = VideoFrame::make(PixelFormat::BGRA, 16, 4);
        YuvConversion::nv12ToBGRA(*nv12, PixelView::of(*out), RasterContext::shared());
        const uint8_t* p = out->data() + 3 * out->stride() + 4 * 15;
        EXPECT_NEAR(p[0], c.b, 3) << c.name;
        EXPECT_NEAR(p[1], c.g, 3) << c.name;
        EXPECT_NEAR(p[2], c.r, 3) << c.name;
        EXPECT_EQ(p[3], 255) << c.name;
    }
}

TEST(Fonts, SubstitutionsAndRegisteredFamilies) {
    struct Case {
        const char* name;
        FontRegistry::Face face;
    };
    const Case cases[] = {
        {"HelveticaNeue-Bold", {"Liberation Sans", 700}},
        {"HelveticaNeue-Medium", {"Inter", 500}},
        {"Helvetica", {"Liberation Sans", 400}},
        {"Menlo-Bold", {"Liberation Mono", 700}},
        {"SF Pro Text", {"Inter", 400}},
        {"Arial Hebrew", {"Noto Sans Hebrew", 400}},
        {"Something Unknown", {"Inter", 400}},
    };
    for (const auto& c : cases) EXPECT_EQ(FontRegistry::substitute(c.name), c.face) << c.name;
    EXPECT_EQ(FontRegistry::pangoDescription("Menlo-Bold", 23.6), "Liberation Mono Bold 24px");
    ASSERT_TRUE(FontRegistry::registerBundledFonts());
    for (const char* family : {"Inter", "Liberation Sans", "Liberation Mono", "Noto Sans"})
        EXPECT_TRUE(FontRegistry::hasFamily(family)) << family;
}

TEST(CairoCanvas, DrawsShapesAndTextIntoFramePixels) {
    auto frame = VideoFrame::make(PixelFormat::BGRA, 200, 60);
    frame->fill(0, 0, 0, 0);
    {
        CairoCanvas canvas(PixelView::of(*frame));
        canvas.setColor(0, 0, 1, 1);
        canvas.fillRoundedRect(0, 0, 40, 40, 10);
        canvas.setColor(1, 1, 1, 1);
        double width = 0, height = 0;
        canvas.drawText("Doziv", "HelveticaNeue-Bold", 24, 60, 10, 0, &width, &height);
        EXPECT_GT(width, 40);
        EXPECT_GT(height, 20);
    }
    // Cairo's ARGB32 is our BGRA: blue lands in byte 0.
    const uint8_t* centre = frame->data() + 20 * frame->stride() + 4 * 20;
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[2], 0);
    EXPECT_EQ(frame->data()[3], 0) << "rounded corner left clear";
    int inked = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 60; x < 200; ++x) inked += frame->data()[y * frame->stride() + 4 * x + 3] > 128;
    EXPECT_GT(inked, 100) << "text drew nothing";
}

}  // namespace
}  // namespace doziv
