#include "Models/CameraShapeDimensions.h"
#include "Models/PIPConfiguration.h"
#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <vector>

using namespace doziv;

namespace {

Json storedRecord(double w, double h) {
    Json record = Json::parse(R"({"normalizedPosition":[0.1,0.2],"cornerRadiusFraction":0.5,"borderWidth":2,
        "borderColor":{"r":1,"g":1,"b":1,"a":0.3},"shadowEnabled":true,"shadowRadius":10,"shadowOpacity":0.3})");
    record["normalizedSize"] = Json::array({w, h});
    return record;
}

TEST(PIPConfigurationTest, ReadingMigratesSizesBeforeVersionTwo) {
    Json none = storedRecord(0.2, 0.3);
    Json one = none;
    one["sizeCoordinateVersion"] = 1;
    Json two = none;
    two["sizeCoordinateVersion"] = 2;
    EXPECT_EQ(PIPConfiguration::fromJson(none).normalizedSize, (Size{0.25, 0.25}));
    EXPECT_EQ(PIPConfiguration::fromJson(one).normalizedSize, (Size{0.25, 0.25}));
    auto kept = PIPConfiguration::fromJson(two);
    EXPECT_EQ(kept.normalizedSize, (Size{0.2, 0.3}));
    EXPECT_EQ(kept.sizeCoordinateVersion, 2);
    EXPECT_EQ(kept.borderColor, PIPConfiguration::ColorComponents::white());
}

TEST(PIPConfigurationTest, MissingRequiredKeyFailsAndWritingAlwaysStampsTwo) {
    Json missing = storedRecord(0.2, 0.2);
    missing.erase("shadowRadius");
    EXPECT_THROW(PIPConfiguration::fromJson(missing), JsonError);
    Json noColorAlpha = storedRecord(0.2, 0.2);
    noColorAlpha["borderColor"].erase("a");
    EXPECT_THROW(PIPConfiguration::fromJson(noColorAlpha), JsonError);

    auto config = PIPConfiguration::bottomLeft(0.15);
    config.sizeCoordinateVersion = 7;
    Json written = config.toJson();
    EXPECT_EQ(written["sizeCoordinateVersion"], 2);
    EXPECT_EQ(written["normalizedSize"], Json::array({0.15, 0.15}));
    auto roundTrip = PIPConfiguration::fromJson(written);
    EXPECT_EQ(roundTrip, PIPConfiguration::bottomLeft(0.15));
    EXPECT_EQ(std::hash<PIPConfiguration>{}(roundTrip),
              std::hash<PIPConfiguration>{}(PIPConfiguration::bottomLeft(0.15)));
}

TEST(PIPConfigurationTest, PresetsAndPixelGeometry) {
    auto topRight = PIPConfiguration::topRight(0.2);
    EXPECT_NEAR(topRight.normalizedPosition.x, 0.75, 1e-12);
    EXPECT_NEAR(topRight.normalizedPosition.y, 0.75, 1e-12);
    auto center = PIPConfiguration::centerLarge(0.4);
    EXPECT_NEAR(center.normalizedPosition.x, 0.3, 1e-12);
    EXPECT_EQ(center.borderWidth, 2.0);
    EXPECT_EQ(center.shadowOpacity, 0.3);

    struct Case {
        Size size;
        Size canvas;
        Size expected;
    } cases[] = {
        {{0.15, 0.15}, {800, 600}, {120, 120}},
        {{0.01, 0.9}, {800, 600}, {40, 400}},
        {{0.05, 0.05}, {100, 60}, {10, 10}},
    };
    for (const auto& c : cases) {
        PIPConfiguration config;
        config.normalizedSize = c.size;
        auto pixel = config.pixelSize(c.canvas);
        EXPECT_NEAR(pixel.width, c.expected.width, 1e-9);
        EXPECT_NEAR(pixel.height, c.expected.height, 1e-9);
    }

    PIPConfiguration config;
    config.normalizedPosition = {0.05, 0.05};
    auto p = config.pixelPosition(Size{800, 600}, 120);
    EXPECT_NEAR(p.x, 40, 1e-9);
    EXPECT_NEAR(p.y, 450, 1e-9);
    config.normalizedPosition = {1.2, -0.5};
    EXPECT_EQ(config.pixelPosition(Size{800, 600}, 120), (Point{799, 480}));
    EXPECT_EQ(config.pixelPosition(Size{800, 600}), (Point{960, -300}));

    auto normalized = PIPConfiguration::normalizedSizeFrom({192, 192}, {960, 540});
    EXPECT_NEAR(normalized.width, 0.2, 1e-12);
    EXPECT_NEAR(normalized.height, 0.2, 1e-12);
    EXPECT_EQ(PIPConfiguration::normalizedPositionFrom({10, 10}, {0, 100}), (Point{0, 0}));
}

TEST(PIPConfigurationTest, InvalidCanvasFallsBackAndWarnsOnce) {
    std::vector<std::string> lines;
    setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    PIPConfiguration config;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(config.pixelSize(Size{800, 0}), (Size{100, 100}));
    EXPECT_EQ(config.pixelPosition(Size{800, 600}, 0), (Point{0, 0}));
    EXPECT_EQ(PIPConfiguration::normalizedSizeFrom({0, 10}, {800, 600}), (Size{0.1, 0.1}));
    setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[PIPConfiguration] ⚠️ Invalid canvas size: (800.0, 0.0) (logged once)");
    EXPECT_EQ(
        lines[1],
        "[PIPConfiguration] ⚠️ Invalid input sizes - canvas: (800.0, 600.0), screen: (800.0, 600.0), "
        "itemHeight: 0.0 "
        "(logged once)");
    EXPECT_EQ(
        lines[2],
        "[PIPConfiguration] ⚠️ Invalid sizes - pixel: (0.0, 10.0), canvas: (800.0, 600.0) (logged once)");
}

TEST(PIPConfigurationTest, ClampingAndValidity) {
    PIPConfiguration config;
    config.normalizedSize = {0.8, 0.01};
    config.normalizedPosition = {0.9, 0.9};
    config.shadowOpacity = 3;
    config.borderColor = {2, -1, 0.5, 1};
    config.constrainToBounds();
    EXPECT_EQ(config.normalizedSize, (Size{0.5, 0.05}));
    EXPECT_EQ(config.normalizedPosition, (Point{0.5, 0.9}));
    EXPECT_EQ(config.shadowOpacity, 1);
    EXPECT_EQ(config.borderColor, (PIPConfiguration::ColorComponents{1, 0, 0.5, 1}));

    // On a 16:9 canvas a 0.2-wide square is 0.3556 of the height.
    PIPConfiguration tall;
    tall.normalizedSize = {0.2, 0.2};
    tall.normalizedPosition = {0.1, 0.9};
    tall.constrainToBounds(Size{1600, 900});
    EXPECT_NEAR(tall.normalizedPosition.y, 1 - 0.2 * 1600 / 900, 1e-12);

    PIPConfiguration edge;
    edge.normalizedSize = {0.2, 0.2};
    edge.normalizedPosition = {0.8000000005, 0.1};
    EXPECT_TRUE(edge.isValid(Size{1000, 1000}));
    EXPECT_FALSE(edge.isValid());
}

TEST(PIPConfigurationTest, DescriptionHasSevenLines) {
    EXPECT_EQ(
        PIPConfiguration::bottomLeft(0.15).description(),
        "PIPConfiguration(\n    position: (0.05, 0.05),\n    size: (0.15, 0.15),\n    cornerRadius: 0.50,\n"
        "    border: 2.0px,\n    shadow: enabled\n)");
}

TEST(CameraShapeDimensionsTest, ShapeTable) {
    struct Case {
        const char* shape;
        double radius;
        double aspect;
        bool landscape;
        bool preserves;
    } cases[] = {
        {"circle", 0.5, 1, false, false},
        {"squircle", 0.25, 1, false, false},
        {"rectangle", 0, 1, false, false},
        {"roundRect", 0.22, 4.0 / 3.0, true, false},
        {"roundedRect", 0.25, 1, false, true},
        {"rounded", 0.25, 1, false, true},
        {"", 0.5, 1, false, false},
        {"hexagon", 0.5, 1, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CameraShapeDimensions::cornerRadiusFraction(c.shape), c.radius) << c.shape;
        EXPECT_EQ(CameraShapeDimensions::aspectWidthOverHeight(c.shape), c.aspect) << c.shape;
        EXPECT_EQ(CameraShapeDimensions::isLandscape(c.shape), c.landscape) << c.shape;
        EXPECT_EQ(CameraShapeDimensions::preservesStoredCornerRadius(c.shape), c.preserves) << c.shape;
    }
    EXPECT_EQ(CameraShapeDimensions::canonicalShapeIdentifier("rounded"), "roundedRect");
    EXPECT_EQ(CameraShapeDimensions::canonicalShapeIdentifier("squircle"), "squircle");
    auto landscape = CameraShapeDimensions::normalizedSize(0.2, "roundRect");
    EXPECT_DOUBLE_EQ(landscape.width, 0.2);
    EXPECT_NEAR(landscape.height, 0.15, 1e-15);
    EXPECT_EQ(CameraShapeDimensions::normalizedSize(0.2, "circle"), (Size{0.2, 0.2}));
    auto pixels = CameraShapeDimensions::pixelSize(1920, 0.2, "roundRect");
    EXPECT_NEAR(pixels.width, 384, 1e-9);
    EXPECT_NEAR(pixels.height, 288, 1e-9);
}

}  // namespace
