#pragma once
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace doziv {

enum class ZoomStepBadgeShape { filledCircle, outlinedCircle, roundedBadge, glass };
enum class ZoomStepEntranceAnimation { none, pop, bounce, pulse, fade };
std::string_view rawValue(ZoomStepBadgeShape shape);
std::string_view rawValue(ZoomStepEntranceAnimation animation);
// Exact, case-sensitive; nothing for an unknown text.
std::optional<ZoomStepBadgeShape> zoomStepBadgeShapeFromRawValue(std::string_view text);
std::optional<ZoomStepEntranceAnimation> zoomStepEntranceAnimationFromRawValue(std::string_view text);
// The same, with the first case for an absent or unknown text.
ZoomStepBadgeShape zoomStepBadgeShape(const std::optional<std::string>& documentValue);
ZoomStepEntranceAnimation zoomStepEntranceAnimation(const std::optional<std::string>& documentValue);

// The look of a step badge. Shape, animation and colours are kept as the texts they were read as, so
// values of newer versions survive a read and a write.
struct ZoomStepStyle {
    // Numbers read from files are brought into these ranges (a badge is drawn as a bitmap of about its
    // size, so a size of 1e300 must not reach the drawing).
    static constexpr double maximumSize = 512;
    static constexpr double maximumEffectRadius = 256;

    std::string shape{"filledCircle"};
    std::string colorHex{"#7C3AED"};
    std::string textColorHex{"#FFFFFF"};
    double size = 44;
    double opacity = 1;
    std::optional<std::string> fontFamily;
    std::optional<std::string> fontWeight;
    std::optional<double> borderWidth;
    std::optional<double> shadowRadius;
    std::optional<double> glowRadius;
    std::string animationIn{"none"};

    static const ZoomStepStyle& filledPreset();
    static const ZoomStepStyle& outlinedPreset();
    static const ZoomStepStyle& roundedBadgePreset();
    static const ZoomStepStyle& glassPreset();

    Json toJson() const;
    // Absent or null keys take the defaults; a key of the wrong type throws JsonError.
    static ZoomStepStyle fromJson(const Json& value);
    friend bool operator==(const ZoomStepStyle&, const ZoomStepStyle&) = default;
};

// Whether an accessibility role holds text content.
namespace ZoomAXRoleClassifier {
bool isTextContentRole(const std::optional<std::string>& role);
}

}  // namespace doziv
