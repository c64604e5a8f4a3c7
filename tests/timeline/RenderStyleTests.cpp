#include "Utilities/UserDefaults.h"
#include "ZoomTimeline/ZoomBackdropFeatureFlags.h"
#include "ZoomTimeline/ZoomBackdropPreferences.h"
#include "ZoomTimeline/ZoomRenderStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace doziv::test {
namespace {

using Mode = ZoomBackdropMode;
using Size = ZoomBackdropSize;
using Background = ZoomBackdropBackground;

TEST(RenderStyleFromPreferences, SizePresetsModesAndCustomValues) {
    struct Case {
        const char* name;
        Mode mode;
        Size size;
        std::optional<double> padding, corner, shadow;
        bool blurred, constant;
        double paddingScale;
        std::optional<double> screenOnlyPadding;
        double blur, cornerRadius, shadowRadius, shadowOpacity, shadowOffsetY;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"off keeps the size values",
         Mode::off,
         Size::balanced,
         {},
         {},
         {},
         false,
         false,
         0.88,
         {},
         12,
         24,
         32,
         0.42,
         14},
        {"full clip", Mode::fullClip, Size::balanced, {}, {}, {}, true, true, 0.88, {}, 12, 24, 32, 0.42, 14},
        {"zooms only, subtle",
         Mode::zoomsOnly,
         Size::subtle,
         {},
         {},
         {},
         true,
         false,
         0.94,
         {},
         12,
         18,
         19.2,
         0.336,
         8.4},
        {"zooms only, bold",
         Mode::zoomsOnly,
         Size::bold,
         {},
         {},
         {},
         true,
         false,
         0.808,
         {},
         15.96,
         36,
         43.2,
         0.483,
         19.6},
        {"custom padding 0.75",
         Mode::fullClip,
         Size::bold,
         0.75,
         {},
         {},
         true,
         true,
         0.75,
         0.125,
         15.96,
         36,
         43.2,
         0.483,
         19.6},
        {"custom padding below the range",
         Mode::fullClip,
         Size::balanced,
         0.2,
         {},
         {},
         true,
         true,
         0.5,
         0.25,
         12,
         24,
         32,
         0.42,
         14},
        {"custom padding above the range",
         Mode::fullClip,
         Size::balanced,
         1.5,
         {},
         {},
         true,
         true,
         0.98,
         0.01,
         12,
         24,
         32,
         0.42,
         14},
        {"custom padding not a number",
         Mode::fullClip,
         Size::balanced,
         nan,
         {},
         {},
         true,
         true,
         0.5,
         0.25,
         12,
         24,
         32,
         0.42,
         14},
        {"square corners",
         Mode::fullClip,
         Size::bold,
         {},
         -0.0,
         {},
         true,
         true,
         0.808,
         {},
         15.96,
         0,
         43.2,
         0.483,
         19.6},
        {"other custom corner keeps the preset",
         Mode::fullClip,
         Size::balanced,
         {},
         5.0,
         {},
         true,
         true,
         0.88,
         {},
         12,
         24,
         32,
         0.42,
         14},
        {"light shadow",
         Mode::fullClip,
         Size::balanced,
         {},
         {},
         0.5,
         true,
         true,
         0.88,
         {},
         12,
         24,
         16,
         0.21,
         7},
        {"no shadow", Mode::fullClip, Size::balanced, {}, {}, 0.0, true, true, 0.88, {}, 12, 24, 0, 0, 0},
        {"other custom shadow is full",
         Mode::fullClip,
         Size::balanced,
         {},
         {},
         0.7,
         true,
         true,
         0.88,
         {},
         12,
         24,
         32,
         0.42,
         14},
    };
    const auto defaults = UserDefaults::inMemory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored as given (no canonicalisation) so that the conversion's own limits are what is tested.
        ZoomBackdropPreferences preferences;
        preferences.mode = c.mode;
        preferences.size = c.size;
        preferences.customPadding = c.padding;
        preferences.customCornerRadius = c.corner;
        preferences.customShadow = c.shadow;
        const ZoomRenderStyle style = preferences.renderStyle(*defaults);
        EXPECT_EQ(style.blurredBackdrop, c.blurred);
        EXPECT_EQ(style.constantCard, c.constant);
        EXPECT_NEAR(style.paddingScale, c.paddingScale, 1e-12);
        ASSERT_EQ(style.screenOnlyCanvasPaddingFraction.has_value(), c.screenOnlyPadding.has_value());
        if (c.screenOnlyPadding)
            EXPECT_NEAR(*style.screenOnlyCanvasPaddingFraction, *c.screenOnlyPadding, 1e-12);
        EXPECT_NEAR(style.blurRadius, c.blur, 1e-12);
        EXPECT_NEAR(style.cornerRadius, c.cornerRadius, 1e-12);
        EXPECT_NEAR(style.shadowRadius, c.shadowRadius, 1e-12);
        EXPECT_NEAR(style.shadowOpacity, c.shadowOpacity, 1e-12);
        EXPECT_NEAR(style.shadowOffsetY, c.shadowOffsetY, 1e-12);
        EXPECT_EQ(style.backdropDownscale, 0.35);
        EXPECT_EQ(style.backdropDimming, 0.15);
        EXPECT_EQ(style.shadowOffsetX, 0);
        EXPECT_FALSE(style.shadowColorHex);
        EXPECT_FALSE(style.motionBlurEnabled);
    }
}

TEST(RenderStyleFromPreferences, ImageBackgroundsFollowTheirSwitchAndWallpapersDoNot) {
    const auto defaults = UserDefaults::inMemory();
    auto image =
        ZoomBackdropPreferences::make(Mode::fullClip, Background::image("bg.png", 2, 0.1), Size::balanced);
    auto wallpaper =
        ZoomBackdropPreferences::make(Mode::fullClip, Background::wallpaper("w"), Size::balanced);
    EXPECT_EQ(image.renderStyle(*defaults).background.kind, Background::Kind::image);  // on when unset

    defaults->set(ZoomBackdropFeatureFlags::imageBackgroundKey, false);
    defaults->set(ZoomBackdropFeatureFlags::wallpaperImagesKey, false);
    EXPECT_EQ(image.renderStyle(*defaults).background.kind, Background::Kind::contentBlur);
    EXPECT_EQ(wallpaper.renderStyle(*defaults).background, Background::wallpaper("w"));

    defaults->set(ZoomBackdropFeatureFlags::imageBackgroundKey, "no");  // not a Boolean: on
    EXPECT_EQ(image.renderStyle(*defaults).background.kind, Background::Kind::image);
}

TEST(RenderStyleResolution, IntensityIsLimitedAndEveryValueRisesWithIt) {
    ZoomRenderStyle style = ZoomRenderStyle::blurredBackdropPreset();
    style.backdropDownscale = 0.05;
    style.shadowColorHex = "102030";

    const auto none = style.resolved(0);
    EXPECT_EQ(none.intensity, 0);
    EXPECT_EQ(none.paddingScale, 1);
    EXPECT_EQ(none.blurRadius, 0);
    EXPECT_EQ(none.cornerRadius, 0);
    EXPECT_EQ(none.shadowRadius, 0);
    EXPECT_EQ(none.shadowOpacity, 0);
    EXPECT_EQ(none.backdropDimming, 0);
    EXPECT_EQ(none.backdropDownscale, 0.1);  // limited, never scaled
    EXPECT_EQ(none.shadowColorHex, "102030");

    EXPECT_EQ(style.resolved(-0.2), none);
    EXPECT_EQ(style.resolved(std::numeric_limits<double>::quiet_NaN()), none);
    const auto full = style.resolved(1.7);
    EXPECT_EQ(full, style.resolved(1));
    EXPECT_DOUBLE_EQ(full.paddingScale, 0.88);
    EXPECT_DOUBLE_EQ(full.cornerRadius, 24);

    const auto half = style.resolved(0.5, 3840, 2160);
    EXPECT_DOUBLE_EQ(half.paddingScale, 0.94);
    EXPECT_DOUBLE_EQ(half.blurRadius, 6);
    EXPECT_DOUBLE_EQ(half.cornerRadius, 24);  // 0.5 × 48
    EXPECT_DOUBLE_EQ(half.shadowOpacity, 0.21);
    EXPECT_DOUBLE_EQ(half.shadowOffsetY, 7);
}

TEST(RenderStyleResolution, CornerRadiusScalesWithTheShorterSide) {
    struct Case {
        double radius, width, height, expected;
    };
    const Case cases[] = {
        {24, 3840, 2160, 48}, {24, 1280, 720, 16},   {6, 1080, 1080, 10},
        {60, 1080, 1080, 40}, {24, 1920, 0, 24},     {0, 1920, 1080, 0},
        {-3, 1920, 1080, 0},  {30, 7680, 4320, 120}, {200, 3840, 2160, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << " at " << c.width << "x" << c.height);
        EXPECT_DOUBLE_EQ(ZoomRenderStyle::scaledCornerRadius(c.radius, c.width, c.height), c.expected);
    }
}

TEST(RenderStyleLook, CardLookAndStageInset) {
    EXPECT_FALSE(ZoomRenderStyle::plain().carriesCardLook());
    EXPECT_TRUE(ZoomRenderStyle::blurredBackdropPreset().carriesCardLook());
    ZoomRenderStyle plain = ZoomRenderStyle::plain();
    plain.cornerRadius = 15;
    EXPECT_TRUE(plain.carriesCardLook());
    plain = ZoomRenderStyle::plain();
    plain.paddingScale = 0.5;
    plain.blurRadius = 3;
    plain.constantCard = true;
    plain.motionBlurEnabled = true;
    EXPECT_FALSE(plain.carriesCardLook());  // padding, blur and switches are not the card's look
    plain.background = Background::solid("#ffffff");
    EXPECT_TRUE(plain.carriesCardLook());

    struct Case {
        bool blurred;
        double padding, expected;
    };
    const Case cases[] = {{true, 0.88, 1},    {true, 0.94, 0.5}, {true, 0.99, 0.5},
                          {true, 0.808, 1.6}, {true, 0.5, 1.6},  {false, 0.5, 1}};
    for (const auto& c : cases) {
        ZoomRenderStyle style = ZoomRenderStyle::blurredBackdropPreset();
        style.blurredBackdrop = c.blurred;
        style.paddingScale = c.padding;
        EXPECT_NEAR(style.stageInsetMultiplier(), c.expected, 1e-12) << c.padding;
    }
}

TEST(RenderStyleJson, RoundTripsAndRequiresEveryKeyButTheOptionalOnes) {
    ZoomRenderStyle style = ZoomRenderStyle::blurredBackdropPreset();
    style.background = Background::gradient("#112233", "#445566", 45);
    style.screenOnlyCanvasPaddingFraction = 0.125;
    style.shadowColorHex = "FF0000";
    style.motionBlurEnabled = true;
    EXPECT_EQ(ZoomRenderStyle::fromJson(style.toJson()), style);

    const Json preset = ZoomRenderStyle::plain().toJson();
    EXPECT_FALSE(preset.contains("shadowColorHex"));
    EXPECT_FALSE(preset.contains("screenOnlyCanvasPaddingFraction"));
    EXPECT_EQ(ZoomRenderStyle::fromJson(preset), ZoomRenderStyle::plain());

    for (const char* key : {"blurredBackdrop", "constantCard", "background", "paddingScale", "blurRadius",
                            "backdropDownscale", "backdropDimming", "cornerRadius", "shadowRadius",
                            "shadowOpacity", "shadowOffsetY", "shadowOffsetX", "motionBlurEnabled"}) {
        Json missing = preset;
        missing.erase(key);
        EXPECT_ANY_THROW(ZoomRenderStyle::fromJson(missing)) << key;
    }
    Json wrongType = preset;
    wrongType["cornerRadius"] = "24";
    EXPECT_ANY_THROW(ZoomRenderStyle::fromJson(wrongType));
    Json outOfRange = preset;
    outOfRange["shadowOpacity"] = 7;  // kept as read; resolving limits it
    EXPECT_EQ(ZoomRenderStyle::fromJson(outOfRange).shadowOpacity, 7);
}

}  // namespace
}  // namespace doziv::test
