#pragma once
#include "Composition/ZoomCameraLayerPlan.h"
#include "Composition/ZoomSpeedRegion.h"
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomAudioEdit.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"
#include "ZoomTimeline/ZoomCanvasFraming.h"
#include "ZoomTimeline/ZoomCaptionTrack.h"
#include "ZoomTimeline/ZoomCaptureInfo.h"
#include "ZoomTimeline/ZoomHighlightRegion.h"
#include "ZoomTimeline/ZoomRedactionRegion.h"
#include "ZoomTimeline/ZoomSegment.h"
#include "ZoomTimeline/ZoomTimelineInfo.h"

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace doziv {

// Every edit channel of one delivery (a preview or an export) carried from the master's clock into
// delivered time: cuts first, then the speed regions. Built once per delivery before the composition
// build; the `remapped` members carry one freshly edited channel through the same edit without
// rebuilding the whole record. Step and badge tracks are the JSON values the document stores.
class PreparedZoomDeliveryChannels {
public:
    using Range = std::pair<double, double>;

    using CameraLayer = ZoomCameraLayer;

    struct Inputs {
        double masterDurationSeconds = 0;
        std::vector<ZoomSegment> segments;
        std::optional<Range> trimRange;
        std::optional<ZoomAudioEdit> audioEdit;
        std::vector<ZoomRedactionRegion> redactions;
        std::vector<ZoomHighlightRegion> highlights;
        std::vector<Range> cutRanges;               // source seconds, any order
        std::vector<ZoomSpeedRegion> speedRegions;  // source seconds
        std::optional<ZoomCaptionTrack> captions;
        std::optional<Json> steps;
        std::vector<double> stepBoundaries;
        std::optional<Json> socialBadges;
        std::optional<ZoomTimelineInfo> overlayTimeline;
        std::optional<ZoomCanvasFraming> canvasFraming;
        std::optional<CameraLayer> cameraLayer;
        std::optional<ZoomTimelineInfo> actionTimeline;
        std::optional<ZoomCaptureInfo> capture;
    };

    explicit PreparedZoomDeliveryChannels(const Inputs& inputs);

    const std::vector<Range>& normalizedCuts() const { return normalizedCuts_; }
    const std::vector<ZoomSpeedRegion>& splicedSpeedRegions() const { return splicedSpeedRegions_; }
    const std::vector<ZoomSegment>& segments() const { return segments_; }
    const std::optional<Range>& trimRange() const { return trimRange_; }
    const std::optional<ZoomAudioEdit>& audioEdit() const { return audioEdit_; }
    const std::vector<ZoomRedactionRegion>& redactions() const { return redactions_; }
    const std::vector<ZoomHighlightRegion>& highlights() const { return highlights_; }
    const std::optional<Json>& steps() const { return steps_; }
    const std::optional<Json>& socialBadges() const { return socialBadges_; }
    const std::vector<double>& stepBoundaries() const { return stepBoundaries_; }
    const std::optional<ZoomTimelineInfo>& overlayTimeline() const { return overlayTimeline_; }
    const std::optional<ZoomTimelineInfo>& actionTimeline() const { return actionTimeline_; }
    const std::optional<ZoomCanvasFraming>& canvasFraming() const { return canvasFraming_; }
    const std::optional<CameraLayer>& cameraLayer() const { return cameraLayer_; }
    const std::optional<ZoomCaptionTrack>& captions() const { return captions_; }
    // A delivered trim ends the video where the user said: no dub overhang, no held last frame.
    bool skipDubTailHold() const { return trimRange_.has_value(); }

    std::vector<ZoomRedactionRegion> remapped(const std::vector<ZoomRedactionRegion>& redactions) const;
    std::vector<ZoomHighlightRegion> remapped(const std::vector<ZoomHighlightRegion>& highlights) const;
    std::optional<Json> remappedSteps(const std::optional<Json>& steps) const;
    std::optional<ZoomCanvasFraming> remapped(const std::optional<ZoomCanvasFraming>& framing) const;
    CameraLayer remapped(const CameraLayer& layer) const;

private:
    // The markers that have a place in the video: attached, finite, not negative, before the master's
    // end and inside the source trim (closed at its start, open at its end).
    std::optional<Json> filteredSteps(const std::optional<Json>& steps) const;
    static std::vector<double> remapped(const std::vector<double>& times, const std::vector<Range>& cuts,
                                        const std::vector<ZoomSpeedRegion>& speeds);
    std::optional<ZoomTimelineInfo> preparedActionTimeline(const Inputs& inputs) const;

    std::vector<Range> normalizedCuts_;
    std::vector<ZoomSpeedRegion> splicedSpeedRegions_;
    std::vector<ZoomSegment> segments_;
    std::optional<Range> trimRange_;
    std::optional<ZoomAudioEdit> audioEdit_;
    std::vector<ZoomRedactionRegion> redactions_;
    std::vector<ZoomHighlightRegion> highlights_;
    std::optional<Json> steps_;
    std::optional<Range> sourceTrimRange_;
    double sourceDuration_ = 0;
    std::optional<Json> socialBadges_;
    std::vector<double> stepBoundaries_;
    std::optional<ZoomTimelineInfo> overlayTimeline_;
    std::optional<ZoomTimelineInfo> actionTimeline_;
    std::optional<ZoomCanvasFraming> canvasFraming_;
    std::optional<CameraLayer> cameraLayer_;
    std::optional<ZoomCaptionTrack> captions_;
};

}  // namespace doziv
