#include "Composition/ZoomFramingRepairStage.h"

#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>

namespace doziv {

ZoomFramingRepairStage::ZoomFramingRepairStage(Input input) : input_(std::move(input)) {
    if (!input_.engine) input_.engine = std::make_shared<ZoomIdentityFramingRepairEngine>();
    workingSegments_ = input_.renderSegments;
    overlayTimeline_ = guided(workingSegments_);
}

std::optional<ZoomTimelineInfo> ZoomFramingRepairStage::guided(
    const std::vector<ZoomSegment>& segments) const {
    if (!input_.baseOverlayTimeline || !input_.guideOverlay) return input_.baseOverlayTimeline;
    return input_.guideOverlay(*input_.baseOverlayTimeline, segments);
}

void ZoomFramingRepairStage::setWorkingSegments(std::vector<ZoomSegment> segments) {
    workingSegments_ = std::move(segments);
    overlayTimeline_ = guided(workingSegments_);
}

void ZoomFramingRepairStage::keepOriginalFraming() {
    workingSegments_ = input_.renderSegments;
    report_ = input_.request ? std::optional(input_.request->constrainedReport) : std::nullopt;
    overlayTimeline_ = guided(workingSegments_);
}

void ZoomFramingRepairStage::prepare() {
    if (!input_.request) return;
    try {
        prepared_ = input_.engine->prepare({*input_.request, input_.renderSegments, input_.masterRect,
                                            input_.sourceOrigin, input_.originalMaster, input_.reduceMotion,
                                            input_.refineMotion, input_.leadFactor, input_.fps});
        setWorkingSegments(prepared_->segments);
    } catch (const ZoomFramingPreparationError& error) {
        logWarning("ZoomVideoCompositionBuilder", "Framing repair skipped (original framing kept): {}",
                   error.what());
        prepared_.reset();
        keepOriginalFraming();
    }
}

void ZoomFramingRepairStage::runFramingStage(const std::function<void(ZoomFramingRepairStage&)>& body) {
    try {
        body(*this);
    } catch (const ZoomFramingPreparationError& error) {
        logWarning("ZoomVideoCompositionBuilder", "Framing repair rolled back (original framing kept): {}",
                   error.what());
        keepOriginalFraming();
    }
}

void ZoomFramingRepairStage::finishScreenFraming() {
    if (!prepared_) return;
    auto finished =
        input_.engine->finish(*prepared_, input_.renderSegments, input_.masterRect, input_.sourceOrigin);
    setWorkingSegments(std::move(finished.segments));
    report_ = std::move(finished.report);
}

double ZoomFramingRepairStage::cursorGrowth(double zoomFactor) const {
    const auto& style = input_.request ? input_.request->overlayStyle : std::nullopt;
    if (style && style->pointerZoomGrowthEnabled == false) return 1;
    if (std::isfinite(zoomFactor) && zoomFactor > 1) return std::min(std::sqrt(zoomFactor), 1.6);
    return 1;
}

double ZoomFramingRepairStage::framingClearance(bool isClick, double zoomFactor) const {
    const double scale = std::max(input_.renderSize.height / 1080, 0.5);
    if (isClick) return scale * 4;
    double cursorScale = 1;
    if (input_.request && input_.request->overlayStyle && input_.request->overlayStyle->cursorScale) {
        const double stored = *input_.request->overlayStyle->cursorScale;
        // A NaN scale fails both tests and counts as none.
        if (stored >= 1) cursorScale = std::min(stored, 2.5);
    }
    return scale * (12 + 36 * cursorScale * cursorGrowth(zoomFactor));
}

std::optional<Rect> ZoomFramingRepairStage::framingFootprint(bool isClick, double time, double zoomFactor) {
    if (isClick || !input_.request || !input_.request->cursorIsReconstructed || !input_.measureFootprint)
        return std::nullopt;
    const double growth = cursorGrowth(zoomFactor);
    ZoomCursorShape shape = ZoomCursorShape::arrow;
    for (const auto& span : input_.request->displayedCursorShapes) {
        if (span.start > time) break;
        shape = span.shape;
    }
    auto& byGrowth = footprintCache_[shape];
    if (const auto hit = byGrowth.find(growth); hit != byGrowth.end()) return hit->second;
    const Rect footprint = input_.measureFootprint(shape, growth);
    if (footprintCacheCount_ < footprintCacheLimit) {
        byGrowth.emplace(growth, footprint);
        ++footprintCacheCount_;
    }
    return footprint;
}

}  // namespace doziv
