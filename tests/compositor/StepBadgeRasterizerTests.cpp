#include "Compositor/ZoomStepBadgeRasterizer.h"
#include "Raster/ImageEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace doziv {
namespace {

using Rasterizer = ZoomStepBadgeRasterizer;

PixelColor at(ZoomStepBadgeBitmap& bitmap, int x, int y) {
    const uint8_t* p = bitmap.view().pixel(x, y);
    return PixelColor{p[0], p[1], p[2], p[3]};
}

void expectNear(PixelColor actual, PixelColor expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 2) << what;
    EXPECT_NEAR(actual.g, expected.g, 2) << what;
    EXPECT_NEAR(actual.b, expected.b, 2) << what;
    EXPECT_NEAR(actual.a, expected.a, 2) << what;
}

TEST(StepBadgeRasterizer, ShapesFillTheirBodyWithTheirColours) {
    struct Case {
        const char* shape;
        PixelColor body;  // premultiplied, just inside the body's left edge on the centre line
    };
    const PixelColor violet{0xED, 0x3A, 0x7C, 0xFF};
    const Case cases[] = {
        {"filledCircle", violet},
        {"roundedBadge", violet},
        {"unknownShape", violet},
        {"outlinedCircle", PixelColor{235, 235, 235, 235}},  // white at 0.92 inside the border
        {"glass", PixelColor::fromStraight(0x7C / 255.0, 0x3A / 255.0, 0xED / 255.0, 0.72)},
    };
    for (const auto& c : cases) {
        Rasterizer::Appearance appearance;
        appearance.shape = c.shape;
        appearance.colorHex = "#7C3AED";
        auto bitmap = Rasterizer::rasterize(appearance, "", 44);
        ASSERT_TRUE(bitmap) << c.shape;
        EXPECT_EQ(bitmap->width, 52) << c.shape;
        EXPECT_EQ(bitmap->height, 52) << c.shape;
        expectNear(at(*bitmap, 0, 0), PixelColor{}, std::string(c.shape) + " corner");
        expectNear(at(*bitmap, 7, 26), c.body, c.shape);
        if (std::getenv("DOZIV_WRITE_BADGES"))
            ImageEncoder::writePng(bitmap->view(), std::string("/tmp/badge-") + c.shape + ".png");
    }
}

TEST(StepBadgeRasterizer, LabelsAreDrawnAndWidenRoundedBadges) {
    Rasterizer::Appearance appearance;
    appearance.colorHex = "#7C3AED";
    appearance.textColorHex = "#FFFFFF";
    appearance.borderWidth = 2;
    auto numbered = Rasterizer::rasterize(appearance, "7", 88);
    ASSERT_TRUE(numbered);
    int white = 0;
    for (int y = 0; y < numbered->height; ++y)
        for (int x = 0; x < numbered->width; ++x) {
            const auto c = at(*numbered, x, y);
            if (c.r > 240 && c.g > 240 && c.b > 240) ++white;
        }
    EXPECT_GT(white, 20);
    if (std::getenv("DOZIV_WRITE_BADGES"))
        ImageEncoder::writePng(numbered->view(), "/tmp/badge-numbered.png");

    appearance.shape = "roundedBadge";
    auto wide = Rasterizer::rasterize(appearance, "Step 12", 44);
    ASSERT_TRUE(wide);
    EXPECT_GT(wide->width, wide->height);
    if (std::getenv("DOZIV_WRITE_BADGES"))
        ImageEncoder::writePng(wide->view(), "/tmp/badge-rounded-label.png");
    appearance.shape = "filledCircle";
    auto circle = Rasterizer::rasterize(appearance, "Step 12", 44);
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->width, circle->height);

    EXPECT_FALSE(Rasterizer::rasterize(appearance, "1", 0));
    EXPECT_FALSE(Rasterizer::rasterize(appearance, "1", std::nan("")));
}

}  // namespace
}  // namespace doziv
