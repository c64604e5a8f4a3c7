#include "Utilities/UserDefaults.h"
#include "Video/ZoomMotionEasing.h"
#include "ZoomTimeline/ZoomSegmentGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace doziv;
using Policy = ZoomSegmentGeneratorPolicy;

namespace {

class ZoomPolicy : public ::testing::Test {
protected:
    void SetUp() override { UserDefaults::overrideStandard(store_); }
    void TearDown() override { UserDefaults::overrideStandard(nullptr); }
    void set(std::string_view key, const UserDefaults::Value& value) { store_->set(std::string(key), value); }

    std::shared_ptr<UserDefaults> store_ = UserDefaults::inMemory();
};

void expectAllInteractionSwitches(const Policy& policy, bool on) {
    EXPECT_EQ(policy.typingZoomEnabled, on);
    EXPECT_EQ(policy.scrollSuppressionEnabled, on);
    EXPECT_EQ(policy.rightClickZoomEnabled, on);
    EXPECT_EQ(policy.dragZoomEnabled, on);
    EXPECT_EQ(policy.dwellPreRollEnabled, on);
    EXPECT_EQ(policy.fieldFramingEnabled, on);
    EXPECT_EQ(policy.appSwitchZoomEnabled, on);
    EXPECT_EQ(policy.typingHoldExtensionEnabled, on);
    EXPECT_EQ(policy.appSwitchZoomOutEnabled, on);
}

}  // namespace

TEST_F(ZoomPolicy, PresetsHoldTheirTimingsAndNothingElse) {
    struct Row {
        Policy policy;
        double in, out;
        ZoomMotionStyle motion;
        bool targetPan;
    };
    for (const Row& row : {Row{Policy::intentAwareV1(), 0.3, 0.4, ZoomMotionStyle::soft, false},
                           Row{Policy::studioCinematicV2(), 0.8, 1.0, ZoomMotionStyle::cinematic, false},
                           Row{Policy::studioCinematicV3(), 0.8, 1.0, ZoomMotionStyle::cinematic, true}}) {
        EXPECT_EQ(row.policy.inactivitySeconds, 1.2);
        EXPECT_EQ(row.policy.clickDebounceSeconds, 0.15);
        EXPECT_EQ(row.policy.zoomInDuration, row.in);
        EXPECT_EQ(row.policy.zoomOutDuration, row.out);
        EXPECT_EQ(row.policy.zoomInDuration, rampInDuration(row.motion));
        EXPECT_EQ(row.policy.zoomOutDuration, rampOutDuration(row.motion));
        EXPECT_EQ(row.policy.peakScale, 1.8);
        EXPECT_EQ(row.policy.deadZonePixels, 80);
        EXPECT_EQ(row.policy.motion, row.motion);
        EXPECT_EQ(row.policy.targetPanEnabled, row.targetPan);
        EXPECT_FALSE(row.policy.adaptiveScaleEnabled);
        expectAllInteractionSwitches(row.policy, false);
        EXPECT_FALSE(row.policy.pacingOverride || row.policy.overZoomGuardsOverride ||
                     row.policy.autoCursorPathOverride || row.policy.cursorMotionExtendsHoldsOverride);
    }
    // The studio's smallest gap for a zoom added by hand.
    EXPECT_DOUBLE_EQ(Policy::intentAwareV1().zoomInDuration + Policy::intentAwareV1().zoomOutDuration, 0.7);
    EXPECT_EQ(ZoomPolicyConstants::clickZoomPeakScale, Policy::defaultPeakScale);
    EXPECT_EQ(ZoomPolicyConstants::clickInactivitySeconds, Policy::intentAwareV1().inactivitySeconds);
    EXPECT_EQ(ZoomPolicyConstants::cursorMotionExtensionCapSeconds, Policy::cursorMotionExtensionCap);
}

TEST_F(ZoomPolicy, ForMotionStyleWithNothingStoredTurnsEverythingOn) {
    const Policy soft = Policy::forMotionStyle(ZoomMotionStyle::soft, true, true);
    EXPECT_EQ(soft.zoomInDuration, 0.3);
    EXPECT_EQ(soft.zoomOutDuration, 0.4);
    EXPECT_EQ(soft.peakScale, 1.8);
    EXPECT_TRUE(soft.targetPanEnabled);
    EXPECT_TRUE(soft.adaptiveScaleEnabled);
    expectAllInteractionSwitches(soft, true);
    EXPECT_EQ(soft.pacingOverride, true);
    EXPECT_EQ(soft.overZoomGuardsOverride, true);
    EXPECT_EQ(soft.autoCursorPathOverride, true);
    EXPECT_EQ(soft.cursorMotionExtendsHoldsOverride, true);

    const Policy smooth = Policy::forMotionStyle(ZoomMotionStyle::smooth, false, false);
    EXPECT_EQ(smooth.motion, ZoomMotionStyle::smooth);
    EXPECT_EQ(smooth.zoomInDuration, 0.3);
    EXPECT_EQ(smooth.zoomOutDuration, 0.4);
    const Policy cinematic = Policy::forMotionStyle(ZoomMotionStyle::cinematic, false, false);
    EXPECT_EQ(cinematic.motion, ZoomMotionStyle::cinematic);
    EXPECT_EQ(cinematic.zoomInDuration, 0.8);
    EXPECT_EQ(cinematic.zoomOutDuration, 1.0);
    EXPECT_FALSE(cinematic.targetPanEnabled);  // the preset's own value never survives
}

TEST_F(ZoomPolicy, StrengthDecidesThePeak) {
    struct Row {
        UserDefaults::Value stored;
        double peak;
        Policy::Strength strength;
    };
    for (const Row& row :
         {Row{"subtle", 1.5, Policy::Strength::subtle}, Row{"strong", 2.2, Policy::Strength::strong},
          Row{"balanced", 1.8, Policy::Strength::balanced}, Row{"Strong", 1.8, Policy::Strength::balanced},
          Row{42, 1.8, Policy::Strength::balanced}}) {
        set(Policy::strengthUserDefaultsKey, row.stored);
        EXPECT_EQ(Policy::forMotionStyle(ZoomMotionStyle::soft, false, false).peakScale, row.peak)
            << row.stored;
        EXPECT_EQ(Policy::strength(), row.strength) << row.stored;
    }
    store_->remove(std::string(Policy::strengthUserDefaultsKey));
    EXPECT_EQ(Policy::strength(), Policy::Strength::balanced);
}

TEST_F(ZoomPolicy, SwitchIsOffOnlyWhenStoredAsBooleanFalse) {
    EXPECT_TRUE(Policy::isTypingZoomEnabled());
    set(Policy::typingZoomUserDefaultsKey, "no");
    EXPECT_TRUE(Policy::isTypingZoomEnabled());
    set(Policy::typingZoomUserDefaultsKey, 0);
    EXPECT_TRUE(Policy::isTypingZoomEnabled());
    set(Policy::typingZoomUserDefaultsKey, false);
    EXPECT_FALSE(Policy::isTypingZoomEnabled());
    EXPECT_EQ(Policy::cursorMotionExtendsHoldsUserDefaultsKey, "dazudIdidCursorMotionExtendsHolds");

    set(Policy::pacingUserDefaultsKey, false);
    set(Policy::dragZoomUserDefaultsKey, false);
    // The member-wise policy keeps its interaction switches off and resolves overrides when it runs.
    Policy manual(1.0, 0.2, 0.3, 0.4, 2.0, 80, ZoomMotionStyle::smooth, false, false);
    expectAllInteractionSwitches(manual, false);
    EXPECT_FALSE(manual.resolvedPacing());
    EXPECT_TRUE(manual.resolvedOverZoomGuards());
    manual.pacingOverride = true;
    EXPECT_TRUE(manual.resolvedPacing());
    const Policy resolved = manual.resolvingInteractionExtensions();
    EXPECT_EQ(resolved.pacingOverride, true);  // a present override is kept
    EXPECT_FALSE(resolved.dragZoomEnabled);
    EXPECT_FALSE(resolved.typingZoomEnabled);
    EXPECT_TRUE(resolved.fieldFramingEnabled);
}

TEST(ZoomPolicyScales, AdaptivePeakScaleRisesAtMostOneStep) {
    struct Row {
        double width;
        std::optional<double> backing;
        double baseline, expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Row& row : {Row{5760, 2, 1.8, 2.2}, Row{5760, 2, 2.2, 2.2}, Row{2200, std::nullopt, 1.7, 1.8},
                           Row{2400, std::nullopt, 1.8, 1.8}, Row{2880, std::nullopt, 1.8, 2.2},
                           Row{1920, std::nullopt, 1.5, 1.5}, Row{2880, 0, 1.8, 2.2}, Row{0, 1, 1.8, 1.8},
                           Row{-100, 1, 1.5, 1.5}, Row{nan, 1, 1.8, 1.8}, Row{100000, 1, 1.0, 1.5}}) {
        EXPECT_EQ(Policy::adaptivePeakScale(row.width, row.backing, row.baseline), row.expected)
            << row.width << " / " << row.backing.value_or(-1) << " at " << row.baseline;
    }
}

TEST(ZoomPolicyScales, NearestStrengthTiesGoToTheSmallerScale) {
    EXPECT_EQ(Policy::nearestStrength(1.65), Policy::Strength::subtle);
    EXPECT_EQ(Policy::nearestStrength(2.0), Policy::Strength::balanced);
    EXPECT_EQ(Policy::nearestStrength(9), Policy::Strength::strong);
    EXPECT_EQ(Policy::nearestStrength(std::numeric_limits<double>::quiet_NaN()), Policy::Strength::subtle);
    for (auto strength : Policy::allStrengths)
        EXPECT_EQ(Policy::strengthFromRawValue(Policy::rawValue(strength)), strength);
    EXPECT_FALSE(Policy::strengthFromRawValue("Subtle"));
}

TEST(ZoomMotionEasingCurves, EndsAndShapes) {
    for (auto style : {ZoomMotionStyle::smooth, ZoomMotionStyle::soft, ZoomMotionStyle::cinematic}) {
        for (double t : {-1.0, 0.0}) {
            EXPECT_NEAR(ZoomMotionEasing::zoomIn(t, style), 0, 1e-15);
            EXPECT_NEAR(ZoomMotionEasing::zoomOut(t, style), 0, 1e-15);
        }
        for (double t : {1.0, 2.0}) {
            EXPECT_NEAR(ZoomMotionEasing::zoomIn(t, style), 1, 1e-12);
            EXPECT_NEAR(ZoomMotionEasing::zoomOut(t, style), 1, 1e-12);
        }
    }
    struct Row {
        double t, quadratic;
    };
    for (const Row& row : {Row{0.25, 0.125}, Row{0.5, 0.5}, Row{0.75, 0.875}}) {
        EXPECT_DOUBLE_EQ(ZoomMotionEasing::zoomIn(row.t, ZoomMotionStyle::soft), row.quadratic);
        EXPECT_DOUBLE_EQ(ZoomMotionEasing::zoomOut(row.t, ZoomMotionStyle::smooth), row.quadratic);
    }
    // The spring overshoots slightly halfway and settles back.
    EXPECT_GT(ZoomMotionEasing::zoomIn(0.5, ZoomMotionStyle::cinematic), 1.0);
    EXPECT_NEAR(ZoomMotionEasing::zoomIn(0.5, ZoomMotionStyle::cinematic), 1.0063, 0.0005);
    const double u = 0.5;
    const double expectedOut =
        (1 - std::exp(-6 * u) * (1 + 6 * u)) / 0.9826487347633355 + 0.09081075994208714 * u * u * (1 - u);
    EXPECT_DOUBLE_EQ(ZoomMotionEasing::zoomOut(0.5, ZoomMotionStyle::cinematic), expectedOut);
}

TEST(ZoomMotionStyles, RawValuesAreExact) {
    for (auto style : {ZoomMotionStyle::smooth, ZoomMotionStyle::soft, ZoomMotionStyle::cinematic})
        EXPECT_EQ(zoomMotionStyleFromRawValue(rawValue(style)), style);
    EXPECT_FALSE(zoomMotionStyleFromRawValue("Cinematic"));
    EXPECT_FALSE(zoomMotionStyleFromRawValue(""));
}
