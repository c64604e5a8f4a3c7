#pragma once
#include "Composition/ZoomExportCanvas.h"
#include "Composition/ZoomVideoComposition.h"
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomRenderBuildPolicy.h"
#include "ZoomTimeline/ZoomSegment.h"
#include "ZoomTimeline/ZoomTimelineInfo.h"

#include <functional>
#include <optional>
#include <vector>

namespace doziv {

// The inputs every composition kind shares: the zoom segments as they are drawn, and the interaction
// timeline the pointer, clicks and keystrokes are drawn from.
struct ZoomRenderSegments {
    // The follow refinement the render applies (the automatic-zoom follow path refiner's settings).
    struct FollowRefinement {
        double safeZoneFraction = 0.15;
        bool preservesTargetVisibility = false;
        bool easesPlannedMoves = false;
        bool easesAbruptSpeedChanges = true;
        double sampleRate = 30;
        double leadFactor = 1;  // 0 … 1
    };
    // The automatic-zoom services the render segments go through; the follow path refiner is the
    // automatic-zoom one when none is given, and without reduced-motion copies the copies stay as they are.
    struct Services {
        std::function<std::vector<ZoomSegment>(const std::vector<ZoomSegment>&, const Rect& master)>
            reducedMotionCopies;
        std::function<std::vector<ZoomSegment>(const std::vector<ZoomSegment>&, const Rect& master,
                                               const FollowRefinement&)>
            refinedSegments;
    };
    // Leads the re-drawn pointer to the zooms the user added.
    using PointerGuide = std::function<ZoomTimelineInfo(const ZoomTimelineInfo&,
                                                        const std::vector<ZoomSegment>&, const Rect& master)>;

    // Segments trimmed so that no two overlap in time: a valid ordered list has each start raised to the
    // latest end before it and fully covered segments left out; any other list comes back unchanged.
    static std::vector<ZoomSegment> preparedVisibleRenderCopies(const std::vector<ZoomSegment>& segments);
    // A lead factor outside 0 … 1 is held to it; a non-finite one is 1.
    static double clampedLeadFactor(double leadFactor);
    static std::vector<ZoomSegment> renderSegments(const std::vector<ZoomSegment>& segments,
                                                   const Rect& masterRect, bool reduceMotion,
                                                   bool refineFollowMotion, double followLeadFactor,
                                                   const Services& services);
    // The guide is on when the timeline's recorded switches say so, or, without recorded switches, when
    // the live setting is on.
    static std::optional<ZoomTimelineInfo> overlayTimelineApplyingPointerGuide(
        const std::optional<ZoomTimelineInfo>& timeline, const std::vector<ZoomSegment>& segments,
        const Rect& masterRect, bool liveGuidanceEnabled, const PointerGuide& guide);
    // Drops a plain recording timeline that would add nothing to a designed output.
    static std::optional<ZoomTimelineInfo> resolvedOverlayTimeline(
        const std::optional<ZoomTimelineInfo>& timeline, bool blurredBackdrop, ZoomExportCanvas canvas,
        const ZoomRenderBuildPolicy& policy);
    // Drawn wholly by the camera-layer compositor from its own instructions, so swapping the video
    // composition alone changes what is drawn.
    static bool isSelfContainedInstructionComposition(const ZoomVideoComposition& composition);
};

}  // namespace doziv
