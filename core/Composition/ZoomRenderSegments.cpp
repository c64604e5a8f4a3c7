#include "Composition/ZoomRenderSegments.h"

#include "AutoZoom/ZoomFollowPathRefiner.h"
#include "Composition/ZoomCameraLayerInstruction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace doziv {

std::vector<ZoomSegment> ZoomRenderSegments::preparedVisibleRenderCopies(
    const std::vector<ZoomSegment>& segments) {
    if (segments.size() < 2) return segments;
    for (const auto& segment : segments) {
        if (segment.enabled == false || !std::isfinite(segment.start) || !std::isfinite(segment.end) ||
            !(segment.start < segment.end))
            return segments;
    }
    for (size_t i = 1; i < segments.size(); ++i)
        if (segments[i - 1].start > segments[i].start) return segments;
    std::vector<ZoomSegment> visible;
    double latestEnd = -std::numeric_limits<double>::infinity();
    for (const auto& segment : segments) {
        const double start = std::max(segment.start, latestEnd);
        if (segment.end > start) {
            visible.push_back(segment);
            visible.back().start = start;
        }
        latestEnd = std::max(latestEnd, segment.end);
    }
    return visible;
}

double ZoomRenderSegments::clampedLeadFactor(double leadFactor) {
    return std::isfinite(leadFactor) ? std::clamp(leadFactor, 0.0, 1.0) : 1.0;
}

std::vector<ZoomSegment> ZoomRenderSegments::renderSegments(const std::vector<ZoomSegment>& segments,
                                                            const Rect& masterRect, bool reduceMotion,
                                                            bool refineFollowMotion, double followLeadFactor,
                                                            const Services& services) {
    auto copies = preparedVisibleRenderCopies(segments);
    if (reduceMotion)
        return services.reducedMotionCopies ? services.reducedMotionCopies(copies, masterRect) : copies;
    if (!refineFollowMotion) return copies;
    FollowRefinement refinement;
    refinement.leadFactor = clampedLeadFactor(followLeadFactor);
    if (services.refinedSegments) return services.refinedSegments(copies, masterRect, refinement);
    ZoomFollowPathRefiner::Config config(refinement.safeZoneFraction, refinement.sampleRate,
                                         ZoomFollowSpeed::cinematic, refinement.leadFactor);
    config.preservesTargetVisibility = refinement.preservesTargetVisibility;
    config.easesPlannedMoves = refinement.easesPlannedMoves;
    config.easesAbruptSpeedChanges = refinement.easesAbruptSpeedChanges;
    return ZoomFollowPathRefiner::refinedSegments(copies, masterRect, config);
}

std::optional<ZoomTimelineInfo> ZoomRenderSegments::overlayTimelineApplyingPointerGuide(
    const std::optional<ZoomTimelineInfo>& timeline, const std::vector<ZoomSegment>& segments,
    const Rect& masterRect, bool liveGuidanceEnabled, const PointerGuide& guide) {
    if (!timeline) return std::nullopt;
    const bool on = timeline->pointerRenderSwitches ? timeline->pointerRenderSwitches->pointerGuidance
                                                    : liveGuidanceEnabled;
    if (!on || !guide) return timeline;
    return guide(*timeline, segments, masterRect);
}

std::optional<ZoomTimelineInfo> ZoomRenderSegments::resolvedOverlayTimeline(
    const std::optional<ZoomTimelineInfo>& timeline, bool blurredBackdrop, ZoomExportCanvas canvas,
    const ZoomRenderBuildPolicy& policy) {
    if (!timeline) return std::nullopt;
    if (timeline->overlayStyle && timeline->overlayStyle->highlightStyle) return timeline;
    const bool perEventCursor = std::any_of(
        timeline->events.begin(), timeline->events.end(),
        [](const auto& event) { return event.cursorVisible.has_value() || bool(event.cursorStyle); });
    if (perEventCursor) return timeline;
    if (policy.value(ZoomRenderBuildPolicy::overlaysWithDesignEnabled)) return timeline;
    if (blurredBackdrop || canvas != ZoomExportCanvas::original) return std::nullopt;
    return timeline;
}

bool ZoomRenderSegments::isSelfContainedInstructionComposition(const ZoomVideoComposition& composition) {
    if (!composition.usesCameraLayerCompositor || composition.hasAnimationTool ||
        composition.instructions.empty())
        return false;
    return std::all_of(
        composition.instructions.begin(), composition.instructions.end(), [](const auto& instruction) {
            return dynamic_cast<const ZoomCameraLayerInstruction*>(instruction.get()) != nullptr;
        });
}

}  // namespace doziv
