#pragma once
#include "Video/ZoomMotionStyle.h"
#include "ZoomTimeline/ZoomSegment.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

class ZoomTimelineDocument;

// The constants that the click zooms of the presets share with other parts of the system.
struct ZoomPolicyConstants {
    static constexpr double clickZoomPeakScale = 1.8;
    static constexpr double clickInactivitySeconds = 1.2;
    static constexpr double cursorMotionExtensionCapSeconds = 3.0;
};

// The settings of automatic zoom generation: a plain value, copied, never stored. The switches and the
// strength are user defaults read each time a builder or reader runs (an unset switch is on); the four
// overrides, when absent, are resolved with their switch when the generator runs.
struct ZoomSegmentGeneratorPolicy {
    enum class Strength { subtle, balanced, strong };
    static constexpr std::array<Strength, 3> allStrengths{Strength::subtle, Strength::balanced,
                                                          Strength::strong};
    static std::string_view rawValue(Strength strength);
    static std::optional<Strength> strengthFromRawValue(std::string_view text);
    static double strengthPeakScale(Strength strength);  // 1.5, 1.8, 2.2
    // The strength whose peak is closest; ties go to the smaller scale, a value that is no number to subtle.
    static Strength nearestStrength(double scale);

    double inactivitySeconds = 1.2;
    double clickDebounceSeconds = 0.15;
    // Not read by generation (ramps come from the motion style); the studio's smallest addable gap.
    double zoomInDuration = 0.3;
    double zoomOutDuration = 0.4;
    double peakScale = 1.8;
    double deadZonePixels = 80;  // carried, read by no operation of automatic zooms
    ZoomMotionStyle motion = ZoomMotionStyle::soft;
    bool targetPanEnabled = false;
    bool adaptiveScaleEnabled = false;
    bool typingZoomEnabled = false;
    bool scrollSuppressionEnabled = false;
    bool rightClickZoomEnabled = false;
    bool dragZoomEnabled = false;
    bool dwellPreRollEnabled = false;
    bool fieldFramingEnabled = false;
    bool appSwitchZoomEnabled = false;
    bool typingHoldExtensionEnabled = false;
    bool appSwitchZoomOutEnabled = false;
    std::optional<bool> pacingOverride;
    std::optional<bool> overZoomGuardsOverride;
    std::optional<bool> autoCursorPathOverride;
    std::optional<bool> cursorMotionExtendsHoldsOverride;

    // The values of intentAwareV1.
    ZoomSegmentGeneratorPolicy() = default;
    // The first nine fields; the interaction switches stay off and the overrides absent.
    ZoomSegmentGeneratorPolicy(double inactivitySeconds, double clickDebounceSeconds, double zoomInDuration,
                               double zoomOutDuration, double peakScale, double deadZonePixels,
                               ZoomMotionStyle motion, bool targetPanEnabled, bool adaptiveScaleEnabled);

    static ZoomSegmentGeneratorPolicy intentAwareV1();
    static ZoomSegmentGeneratorPolicy studioCinematicV2();
    static ZoomSegmentGeneratorPolicy studioCinematicV3();
    // The standard policy of a motion style with the user's strength and switches.
    static ZoomSegmentGeneratorPolicy forMotionStyle(ZoomMotionStyle style, bool targetPan,
                                                     bool adaptiveScale);
    // A copy with the nine interaction switches read now and every absent override filled in.
    ZoomSegmentGeneratorPolicy resolvingInteractionExtensions() const;

    // The overrides as the generator applies them: a present value, else the switch read now.
    bool resolvedPacing() const;
    bool resolvedOverZoomGuards() const;
    bool resolvedAutoCursorPath() const;
    bool resolvedCursorMotionExtendsHolds() const;

    static constexpr double defaultPeakScale = 1.8;
    static Strength strength();  // the stored strength, else balanced
    static constexpr std::string_view strengthUserDefaultsKey = "dazudIdidStrength";

    static constexpr std::string_view targetPanUserDefaultsKey = "dazudIdidTargetPanEnabled";
    static constexpr std::string_view adaptiveScaleUserDefaultsKey = "dazudIdidAdaptiveScaleEnabled";
    static constexpr std::string_view pacingUserDefaultsKey = "dazudIdidPacingEnabled";
    static constexpr std::string_view overZoomGuardsUserDefaultsKey = "dazudIdidOverZoomGuardsEnabled";
    static constexpr std::string_view autoCursorPathUserDefaultsKey = "dazudIdidAutoCursorPathEnabled";
    static constexpr std::string_view cursorMotionExtendsHoldsUserDefaultsKey =
        "dazudIdidCursorMotionExtendsHolds";
    static constexpr std::string_view typingZoomUserDefaultsKey = "dazudIdidTypingZoomEnabled";
    static constexpr std::string_view typingHoldExtensionUserDefaultsKey =
        "dazudIdidTypingHoldExtensionEnabled";
    static constexpr std::string_view scrollSuppressionUserDefaultsKey = "dazudIdidScrollSuppressionEnabled";
    static constexpr std::string_view rightClickZoomUserDefaultsKey = "dazudIdidRightClickZoomEnabled";
    static constexpr std::string_view dragZoomUserDefaultsKey = "dazudIdidDragZoomEnabled";
    static constexpr std::string_view dwellPreRollUserDefaultsKey = "dazudIdidDwellPreRollEnabled";
    static constexpr std::string_view fieldFramingUserDefaultsKey = "dazudIdidFieldFramingEnabled";
    static constexpr std::string_view appSwitchZoomUserDefaultsKey = "dazudIdidAppSwitchZoomEnabled";
    static constexpr std::string_view appSwitchZoomOutUserDefaultsKey = "dazudIdidAppSwitchZoomOutEnabled";

    static bool isTargetPanEnabled();
    static bool isAdaptiveScaleEnabled();
    static bool isPacingEnabled();
    static bool isOverZoomGuardsEnabled();
    static bool isAutoCursorPathEnabled();
    static bool isCursorMotionExtendsHoldsEnabled();
    static bool isTypingZoomEnabled();
    static bool isTypingHoldExtensionEnabled();
    static bool isScrollSuppressionEnabled();
    static bool isRightClickZoomEnabled();
    static bool isDragZoomEnabled();
    static bool isDwellPreRollEnabled();
    static bool isFieldFramingEnabled();
    static bool isAppSwitchZoomEnabled();
    static bool isAppSwitchZoomOutEnabled();

    // Generator tuning.
    static constexpr int typingBurstMinimumKeystrokes = 3;
    static constexpr double typingBurstWindowSeconds = 1.5;
    static constexpr double typingClickAnchorWindowSeconds = 5.0;
    static constexpr double typingInactivitySeconds = 2.0;
    static constexpr double cursorMotionExtensionCap = 3.0;
    static constexpr double sustainedScrollSeconds = 1.5;
    static constexpr double scrollRunGapBreakSeconds = 1.0;
    static constexpr double appSwitchFullscreenAreaFraction = 0.75;
    static constexpr double appSwitchClickRetargetSeconds = 0.3;
    static constexpr double appSwitchMinimumAreaFraction = 0.02;
    static constexpr double menuRegionWindowSeconds = 1.5;
    static constexpr double framingMinimumRetainedFraction = 0.5;
    static constexpr double dwellMaxTravelPixels = 8.0;
    static constexpr double dwellMinimumSeconds = 0.5;
    static constexpr double dwellMaxPreRollSeconds = 0.6;
    static constexpr double adaptiveScaleReferenceViewportWidth = 1200.0;
    static constexpr double adaptiveScaleMax = 2.4;

    // The baseline raised by at most one strength step on a wide master (width in pixels over the
    // backing scale, 1200 logical pixels per unit of scale, never above max(baseline, 2.4)).
    static double adaptivePeakScale(double masterWidth, std::optional<double> backingScale, double baseline);

    friend bool operator==(const ZoomSegmentGeneratorPolicy&, const ZoomSegmentGeneratorPolicy&) = default;
};

struct ZoomSegmentGeneratorReport {
    std::vector<ZoomSegment> segments;
    std::map<std::string, int64_t> suppressedByReason;
    std::optional<double> effectivePeakScale;
};

// Turns a document's recorded interactions into automatic zoom segments. Never fails.
class ZoomSegmentGenerator {
public:
    using Policy = ZoomSegmentGeneratorPolicy;
    virtual ~ZoomSegmentGenerator() = default;
    virtual ZoomSegmentGeneratorReport generateWithReport(const ZoomTimelineDocument& document,
                                                          const ZoomSegmentGeneratorPolicy& policy,
                                                          std::optional<double> durationHint) const = 0;
};

}  // namespace doziv
