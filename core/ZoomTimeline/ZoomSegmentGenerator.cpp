#include "ZoomTimeline/ZoomSegmentGenerator.h"

namespace doziv {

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

ZoomSegmentGeneratorPolicy ZoomSegmentGeneratorPolicy::intentAwareV1() {
    return {"intentAwareV1", 1.2, 0.15, strengthPeakScale(Strength::balanced)};
}

ZoomSegmentGeneratorPolicy ZoomSegmentGeneratorPolicy::studioCinematicV2() {
    return {"studioCinematicV2", 1.2, 0.15, strengthPeakScale(Strength::balanced)};
}

}  // namespace doziv
