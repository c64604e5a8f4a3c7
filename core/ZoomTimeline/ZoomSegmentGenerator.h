#pragma once
#include "ZoomTimeline/ZoomSegment.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

class ZoomTimelineDocument;

// The settings of automatic zoom generation. The document itself reads only `peakScale`.
struct ZoomSegmentGeneratorPolicy {
    enum class Strength { subtle, balanced, strong };
    static std::string_view rawValue(Strength strength);
    static std::optional<Strength> strengthFromRawValue(std::string_view text);
    static double strengthPeakScale(Strength strength);  // 1.5, 1.8, 2.2

    std::string name;
    double inactivitySeconds = 1.2;
    double clickDebounceSeconds = 0.15;
    double peakScale = 1.8;

    static ZoomSegmentGeneratorPolicy intentAwareV1();
    static ZoomSegmentGeneratorPolicy studioCinematicV2();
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
    virtual ~ZoomSegmentGenerator() = default;
    virtual ZoomSegmentGeneratorReport generateWithReport(const ZoomTimelineDocument& document,
                                                          const ZoomSegmentGeneratorPolicy& policy,
                                                          std::optional<double> durationHint) const = 0;
};

}  // namespace doziv
