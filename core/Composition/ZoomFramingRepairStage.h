#pragma once
#include "Composition/ZoomFramingRepairEngine.h"
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomSegment.h"
#include "ZoomTimeline/ZoomTimelineInfo.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace doziv {

// Drives framing repair for one build: prepares the plan early, runs exactly one finishing step for
// the composition kind and rolls it back when planning refuses, and gives the planners the margin a
// target needs and the footprint of the drawn cursor. The build reads the working segments, the report
// and the overlay timeline afterwards.
class ZoomFramingRepairStage {
public:
    // The re-drawn cursor's output rectangle for a shape and zoom growth.
    using FootprintMeasure = std::function<Rect(ZoomCursorShape shape, double zoomGrowth)>;
    // The overlay timeline with the pointer guided to the given segments (unchanged with the guide off).
    using OverlayGuide =
        std::function<ZoomTimelineInfo(const ZoomTimelineInfo&, const std::vector<ZoomSegment>&)>;

    static constexpr size_t footprintCacheLimit = 4096;

    struct Input {
        std::optional<ZoomFramingRepairRequest> request;
        std::vector<ZoomSegment> renderSegments;
        Rect masterRect;
        Size renderSize;
        Point sourceOrigin;
        Rect originalMaster;
        bool reduceMotion = false;
        bool refineMotion = false;
        double leadFactor = 1;
        double fps = 30;
        std::shared_ptr<ZoomFramingRepairEngine> engine;  // the identity engine when absent
        std::optional<ZoomTimelineInfo> baseOverlayTimeline;
        OverlayGuide guideOverlay;
        FootprintMeasure measureFootprint;
    };

    explicit ZoomFramingRepairStage(Input input);

    // Runs once, at the start of the build; a refusal keeps the original framing for the whole build.
    void prepare();
    // Runs the finishing step; a ZoomFramingPreparationError it throws rolls the cells back to the
    // original framing and is consumed, any other error propagates.
    void runFramingStage(const std::function<void(ZoomFramingRepairStage&)>& body);
    // The plain finishing step of compositions without a camera-layer instruction.
    void finishScreenFraming();

    // Output pixels a target needs from the frame edge and the bubble at a zoom factor.
    double framingClearance(bool isClick, double zoomFactor) const;
    // What the drawn cursor covers at a time, when the cursor is re-drawn; cached by shape and growth.
    std::optional<Rect> framingFootprint(bool isClick, double time, double zoomFactor);

    const std::vector<ZoomSegment>& workingSegments() const { return workingSegments_; }
    void setWorkingSegments(std::vector<ZoomSegment> segments);
    const std::optional<ZoomFramingRepairReport>& report() const { return report_; }
    void setReport(ZoomFramingRepairReport report) { report_ = std::move(report); }
    const std::optional<ZoomTimelineInfo>& overlayTimeline() const { return overlayTimeline_; }
    const std::optional<ZoomFramingRepairEngine::Prepared>& prepared() const { return prepared_; }
    size_t footprintCacheCount() const { return footprintCacheCount_; }

private:
    double cursorGrowth(double zoomFactor) const;
    std::optional<ZoomTimelineInfo> guided(const std::vector<ZoomSegment>& segments) const;
    void keepOriginalFraming();

    Input input_;
    std::optional<ZoomFramingRepairEngine::Prepared> prepared_;
    std::vector<ZoomSegment> workingSegments_;
    std::optional<ZoomFramingRepairReport> report_;
    std::optional<ZoomTimelineInfo> overlayTimeline_;
    std::map<ZoomCursorShape, std::map<double, Rect>> footprintCache_;
    size_t footprintCacheCount_ = 0;
};

}  // namespace doziv
