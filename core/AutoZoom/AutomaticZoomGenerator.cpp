#include "AutoZoom/AutomaticZoomGenerator.h"

#include "AutoZoom/ZoomActionPathTiming.h"
#include "AutoZoom/ZoomCaptureSpatial.h"
#include "AutoZoom/ZoomCursorPaths.h"
#include "AutoZoom/ZoomFramingScales.h"
#include "AutoZoom/ZoomGenerationEventOrder.h"
#include "AutoZoom/ZoomGenerationPass.h"
#include "AutoZoom/ZoomOverZoomGuards.h"
#include "AutoZoom/ZoomSegmentMerge.h"
#include "ZoomTimeline/ZoomTimelineDocument.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

void count(std::map<std::string, int64_t>& map, std::string_view reason, int64_t value) {
    if (value > 0) map[std::string(reason)] = value;
}

}  // namespace

std::vector<ZoomTimelineEvent> AutomaticZoomGenerator::eventsOrderedForGeneration(
    const std::vector<ZoomTimelineEvent>& events) {
    return ZoomGenerationEventOrder(events).copies();
}

ZoomSegmentGeneratorReport AutomaticZoomGenerator::generateWithReport(
    const ZoomTimelineDocument& document, const ZoomSegmentGeneratorPolicy& policy,
    std::optional<double> durationHint) const {
    const ZoomGenerationEventOrder order(document.timeline.events);
    const auto& events = order.events();
    if (events.empty()) return {};
    const ZoomCaptureInfo& capture = document.capture;
    const Rect master = ZoomCaptureSpatial::outputRect(capture);
    const double peak = policy.adaptiveScaleEnabled
                            ? ZoomSegmentGeneratorPolicy::adaptivePeakScale(
                                  master.width(), capture.displayBackingScale, policy.peakScale)
                            : policy.peakScale;
    const auto switches = ZoomGenerationSwitches::resolve(policy);
    auto outcome = ZoomGenerationPass(events, capture, policy, switches, peak, durationHint).run();

    auto segments = ZoomSegmentMerge::mergeOverlapping(outcome.segments, master, policy.targetPanEnabled,
                                                       outcome.motionDwell, outcome.protectedBoundaries);
    ZoomSegmentGeneratorReport report;
    count(report.suppressedByReason, churnSuppressionReason, outcome.churnSuppressed);
    count(report.suppressedByReason, emptyTargetSuppressionReason, outcome.emptyTargetSuppressed);

    if (switches.pacing) {
        const auto before = static_cast<int64_t>(segments.size());
        segments =
            ZoomSegmentMerge::applyPacing(segments, master, outcome.motionDwell, outcome.protectedBoundaries);
        count(report.suppressedByReason, pacingSuppressionReason,
              before - static_cast<int64_t>(segments.size()));
    }
    if (switches.overZoomGuards) {
        const auto before = static_cast<int64_t>(segments.size());
        if (durationHint && std::isfinite(*durationHint) && *durationHint > 0 &&
            *durationHint < shortRecordingSeconds) {
            // Too short to zoom on a click: only what the user made or a followed pointer stays.
            std::erase_if(segments, [](const ZoomSegment& segment) {
                return !segment.isFollowPath() && segment.source != ZoomSegment::Source::user;
            });
            count(report.suppressedByReason, shortRecordingSuppressionReason,
                  before - static_cast<int64_t>(segments.size()));
        } else {
            segments = ZoomOverZoomGuards::applyRepeatTargetGuard(segments, master);
            count(report.suppressedByReason, repeatTargetSuppressionReason,
                  before - static_cast<int64_t>(segments.size()));
        }
    }

    std::erase_if(segments, [](const ZoomSegment& segment) {
        return segment.end - segment.start < minimumSegmentSeconds;
    });
    std::optional<double> steeringCutoff;
    if (durationHint && outcome.lastHoldTail) {
        auto trailing = ZoomFramingScales::endingTrailingZoom(
            std::move(segments), outcome.lastHoldTail->first, outcome.lastHoldTail->second,
            policy.zoomOutDuration, *durationHint);
        segments = std::move(trailing.segments);
        steeringCutoff = trailing.steeringCutoff;
    }
    if (switches.autoCursorPath) {
        ZoomCursorPaths::Options options;
        options.includeTyping = switches.includeTyping;
        options.fieldFramingEnabled = policy.fieldFramingEnabled;
        options.skipsEmptyTargetClicks = switches.overZoomGuards;
        options.trailingSteeringCutoff = steeringCutoff;
        segments = ZoomCursorPaths::attachAutomaticCursorPaths(segments, document.timeline.events, capture,
                                                               master, options);
    }
    segments = ZoomActionPathTiming::preservingActions(
        segments, &document.timeline, capture,
        {switches.includeTyping, policy.fieldFramingEnabled, switches.overZoomGuards});

    report.segments = std::move(segments);
    report.effectivePeakScale = peak;
    return report;
}

std::vector<ZoomSegment> AutomaticZoomGenerator::generate(const ZoomTimelineDocument& document,
                                                          const ZoomSegmentGeneratorPolicy& policy,
                                                          std::optional<double> durationHint) {
    return AutomaticZoomGenerator().generateWithReport(document, policy, durationHint).segments;
}

}  // namespace doziv
