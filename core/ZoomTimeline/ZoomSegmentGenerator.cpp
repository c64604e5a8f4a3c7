#include "ZoomTimeline/ZoomSegmentGenerator.h"

#include "Utilities/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace doziv {

namespace {

// Every switch reads alike: a stored Boolean is its value, anything else (nothing, another type) is on.
bool switchIsOn(std::string_view key) {
    return UserDefaults::standard().isEnabledUnlessFalse(std::string(key));
}

}  // namespace

std::string_view ZoomSegmentGeneratorPolicy::rawValue(Strength strength) {
    switch (strength) {
        case Strength::subtle:
            return "subtle";
        case Strength::balanced:
            return "balanced";
        case Strength::strong:
            return "strong";
    }
    return "balanced";
}

std::optional<ZoomSegmentGeneratorPolicy::Strength> ZoomSegmentGeneratorPolicy::strengthFromRawValue(
    std::string_view text) {
    if (text == "subtle") return Strength::subtle;
    if (text == "balanced") return Strength::balanced;
    if (text == "strong") return Strength::strong;
    return std::nullopt;
}

double ZoomSegmentGeneratorPolicy::strengthPeakScale(Strength strength) {
    switch (strength) {
        case Strength::subtle:
            return 1.5;
        case Strength::balanced:
            return 1.8;
        case Strength::strong:
            return 2.2;
    }
    return 1.8;
}

ZoomSegmentGeneratorPolicy::Strength ZoomSegmentGeneratorPolicy::nearestStrength(double scale) {
    Strength best = Strength::subtle;
    double bestDistance = std::fabs(strengthPeakScale(best) - scale);
    for (Strength candidate : allStrengths) {
        const double distance = std::fabs(strengthPeakScale(candidate) - scale);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

ZoomSegmentGeneratorPolicy::ZoomSegmentGeneratorPolicy(double inactivitySeconds, double clickDebounceSeconds,
                                                       double zoomInDuration, double zoomOutDuration,
                                                       double peakScale, double deadZonePixels,
                                                       ZoomMotionStyle motion, bool targetPanEnabled,
                                                       bool adaptiveScaleEnabled)
    : inactivitySeconds(inactivitySeconds),
      clickDebounceSeconds(clickDebounceSeconds),
      zoomInDuration(zoomInDuration),
      zoomOutDuration(zoomOutDuration),
      peakScale(peakScale),
      deadZonePixels(deadZonePixels),
      motion(motion),
      targetPanEnabled(targetPanEnabled),
      adaptiveScaleEnabled(adaptiveScaleEnabled) {}

ZoomSegmentGeneratorPolicy ZoomSegmentGeneratorPolicy::intentAwareV1() {
    static const ZoomSegmentGeneratorPolicy preset(1.2, 0.15, 0.3, 0.4, 1.8, 80, ZoomMotionStyle::soft, false,
                                                   false);
    return preset;
}

ZoomSegmentGeneratorPolicy ZoomSegmentGeneratorPolicy::studioCinematicV2() {
    static const ZoomSegmentGeneratorPolicy preset(1.2, 0.15, 0.8, 1.0, 1.8, 80, ZoomMotionStyle::cinematic,
                                                   false, false);
    return preset;
}

ZoomSegmentGeneratorPolicy ZoomSegmentGeneratorPolicy::studioCinematicV3() {
    static const ZoomSegmentGeneratorPolicy preset(1.2, 0.15, 0.8, 1.0, 1.8, 80, ZoomMotionStyle::cinematic,
                                                   true, false);
    return preset;
}

ZoomSegmentGeneratorPolicy ZoomSegmentGeneratorPolicy::forMotionStyle(ZoomMotionStyle style, bool targetPan,
                                                                      bool adaptiveScale) {
    ZoomSegmentGeneratorPolicy policy;
    switch (style) {
        case ZoomMotionStyle::smooth:
            policy = ZoomSegmentGeneratorPolicy(1.2, 0.15, 0.3, 0.4, 1.8, 80, ZoomMotionStyle::smooth, false,
                                                false);
            break;
        case ZoomMotionStyle::soft:
            policy = intentAwareV1();
            break;
        case ZoomMotionStyle::cinematic:
            policy = studioCinematicV2();
            break;
    }
    // "balanced", any unknown text and no value at all give the balanced peak.
    policy.peakScale = strengthPeakScale(strength());
    policy.targetPanEnabled = targetPan;
    policy.adaptiveScaleEnabled = adaptiveScale;
    return policy.resolvingInteractionExtensions();
}

ZoomSegmentGeneratorPolicy ZoomSegmentGeneratorPolicy::resolvingInteractionExtensions() const {
    ZoomSegmentGeneratorPolicy resolved = *this;
    resolved.typingZoomEnabled = isTypingZoomEnabled();
    resolved.scrollSuppressionEnabled = isScrollSuppressionEnabled();
    resolved.rightClickZoomEnabled = isRightClickZoomEnabled();
    resolved.dragZoomEnabled = isDragZoomEnabled();
    resolved.dwellPreRollEnabled = isDwellPreRollEnabled();
    resolved.fieldFramingEnabled = isFieldFramingEnabled();
    resolved.appSwitchZoomEnabled = isAppSwitchZoomEnabled();
    resolved.typingHoldExtensionEnabled = isTypingHoldExtensionEnabled();
    resolved.appSwitchZoomOutEnabled = isAppSwitchZoomOutEnabled();
    resolved.pacingOverride = resolvedPacing();
    resolved.overZoomGuardsOverride = resolvedOverZoomGuards();
    resolved.autoCursorPathOverride = resolvedAutoCursorPath();
    resolved.cursorMotionExtendsHoldsOverride = resolvedCursorMotionExtendsHolds();
    return resolved;
}

bool ZoomSegmentGeneratorPolicy::resolvedPacing() const {
    return pacingOverride ? *pacingOverride : isPacingEnabled();
}
bool ZoomSegmentGeneratorPolicy::resolvedOverZoomGuards() const {
    return overZoomGuardsOverride ? *overZoomGuardsOverride : isOverZoomGuardsEnabled();
}
bool ZoomSegmentGeneratorPolicy::resolvedAutoCursorPath() const {
    return autoCursorPathOverride ? *autoCursorPathOverride : isAutoCursorPathEnabled();
}
bool ZoomSegmentGeneratorPolicy::resolvedCursorMotionExtendsHolds() const {
    return cursorMotionExtendsHoldsOverride ? *cursorMotionExtendsHoldsOverride
                                            : isCursorMotionExtendsHoldsEnabled();
}

ZoomSegmentGeneratorPolicy::Strength ZoomSegmentGeneratorPolicy::strength() {
    const auto text = UserDefaults::standard().string(std::string(strengthUserDefaultsKey));
    if (!text) return Strength::balanced;
    return strengthFromRawValue(*text).value_or(Strength::balanced);
}

bool ZoomSegmentGeneratorPolicy::isTargetPanEnabled() {
    return switchIsOn(targetPanUserDefaultsKey);
}
bool ZoomSegmentGeneratorPolicy::isAdaptiveScaleEnabled() {
    return switchIsOn(adaptiveScaleUserDefaultsKey);
}
bool ZoomSegmentGeneratorPolicy::isPacingEnabled() {
    return switchIsOn(pacingUserDefaultsKey);
}
bool ZoomSegmentGeneratorPolicy::isOverZoomGuardsEnabled() {
    return switchIsOn(overZoomGuardsUserDefaultsKey);
}
bool ZoomSegmentGeneratorPolicy::isAutoCursorPathEnabled() {
    return switchIsOn(autoCursorPathUserDefaultsKey);
}
bool ZoomSegmentGeneratorPolicy::isCursorMotionExtendsHoldsEnabled() {
    return switchIsOn(cursorMotionExtendsHoldsUserDefaultsKey);
}
bool ZoomSegmentGeneratorPolicy::isTypingZoomEnabled() {
    return switchIsOn(typingZoomUserDefaultsKey);
}
bool ZoomSegmentGeneratorPolicy::isTypingHoldExtensionEnabled() {
    return switchIsOn(typingHoldExtensionUserDefaultsKey);
}
bool ZoomSegmentGeneratorPolicy::isScrollSuppressionEnabled() {
    return switchIsOn(scrollSuppressionUserDefaultsKey);
}
bool ZoomSegmentGeneratorPolicy::isRightClickZoomEnabled() {
    return switchIsOn(rightClickZoomUserDefaultsKey);
}
bool ZoomSegmentGeneratorPolicy::isDragZoomEnabled() {
    return switchIsOn(dragZoomUserDefaultsKey);
}
bool ZoomSegmentGeneratorPolicy::isDwellPreRollEnabled() {
    return switchIsOn(dwellPreRollUserDefaultsKey);
}
bool ZoomSegmentGeneratorPolicy::isFieldFramingEnabled() {
    return switchIsOn(fieldFramingUserDefaultsKey);
}
bool ZoomSegmentGeneratorPolicy::isAppSwitchZoomEnabled() {
    return switchIsOn(appSwitchZoomUserDefaultsKey);
}
bool ZoomSegmentGeneratorPolicy::isAppSwitchZoomOutEnabled() {
    return switchIsOn(appSwitchZoomOutUserDefaultsKey);
}

double ZoomSegmentGeneratorPolicy::adaptivePeakScale(double masterWidth, std::optional<double> backingScale,
                                                     double baseline) {
    double logicalWidth = masterWidth;
    if (backingScale && *backingScale > 0) logicalWidth = masterWidth / *backingScale;
    if (!(logicalWidth > 0)) return baseline;
    const double allowed = logicalWidth / adaptiveScaleReferenceViewportWidth;
    const double ceiling = std::max(baseline, adaptiveScaleMax);
    for (Strength step : allStrengths) {
        const double scale = strengthPeakScale(step);
        if (scale > baseline + 0.0005) return scale <= allowed && scale <= ceiling ? scale : baseline;
    }
    return baseline;
}

}  // namespace doziv
