#pragma once
#include "ZoomTimeline/ZoomSegmentGenerator.h"
#include "ZoomTimeline/ZoomTimelineEvent.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace doziv {

class ZoomTimelineDocument;

// The automatic zoom generator: one pass over the recorded interactions opens, extends and closes zooms;
// the zooms are then merged, paced and guarded, trimmed to the recording's end, given cursor paths and
// re-timed through the recorded actions, and the report counts what was suppressed and why. Reads only
// its inputs and keeps no state between calls.
class AutomaticZoomGenerator : public ZoomSegmentGenerator {
public:
    static constexpr std::string_view pacingSuppressionReason = "pacing";
    static constexpr std::string_view churnSuppressionReason = "churn";
    static constexpr std::string_view repeatTargetSuppressionReason = "repeatTarget";
    static constexpr std::string_view shortRecordingSuppressionReason = "shortRecording";
    static constexpr std::string_view emptyTargetSuppressionReason = "emptyTarget";
    static constexpr std::array<std::string_view, 5> allSuppressionReasons{
        pacingSuppressionReason, churnSuppressionReason, repeatTargetSuppressionReason,
        shortRecordingSuppressionReason, emptyTargetSuppressionReason};

    static constexpr double shortRecordingSeconds = 6;
    static constexpr double minimumSegmentSeconds = 0.05;

    // The events by time; at one instant pause starts first, then pause ends, then the rest in recorded
    // order; a pause end recorded before a pause start that follows it by less than a millisecond is put
    // after it.
    static std::vector<ZoomTimelineEvent> eventsOrderedForGeneration(
        const std::vector<ZoomTimelineEvent>& events);

    ZoomSegmentGeneratorReport generateWithReport(const ZoomTimelineDocument& document,
                                                  const ZoomSegmentGeneratorPolicy& policy,
                                                  std::optional<double> durationHint) const override;
    // The report's segments only.
    static std::vector<ZoomSegment> generate(const ZoomTimelineDocument& document,
                                             const ZoomSegmentGeneratorPolicy& policy,
                                             std::optional<double> durationHint);
};

}  // namespace doziv
