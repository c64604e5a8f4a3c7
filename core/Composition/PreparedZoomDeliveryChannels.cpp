#include "Composition/PreparedZoomDeliveryChannels.h"

#include "Composition/ZoomCutIndex.h"
#include "Composition/ZoomCutRemap.h"
#include "Composition/ZoomSpeedIndex.h"
#include "Composition/ZoomSpeedRemap.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

using Range = PreparedZoomDeliveryChannels::Range;
using Type = ZoomTimelineEvent::EventType;

bool isAction(Type type) {
    return type == Type::click || type == Type::holdStart || type == Type::holdEnd ||
           type == Type::rightClick || type == Type::dragEnd;
}

bool strictlyInsideACut(double t, const std::vector<Range>& cuts) {
    const auto holder = std::upper_bound(cuts.begin(), cuts.end(), t,
                                         [](double time, const Range& cut) { return time < cut.second; });
    return holder != cuts.end() && holder->first < t && t < holder->second;
}

std::optional<double> number(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) return std::nullopt;
    return found->get<double>();
}

// Focus fields as the timeline stores them ("start", "end", "rect"): clamped into the recording, the
// parts inside cuts removed (a field may split in two), the pieces moved into delivered time.
Json remappedFocusFields(const Json& fields, double duration, const std::vector<Range>& cuts,
                         const std::vector<ZoomSpeedRegion>& speeds) {
    if (!fields.is_array()) return fields;
    const ZoomCutIndex cutIndex(cuts);
    const ZoomSpeedIndex speedIndex(speeds);
    const auto deliver = [&](double t) { return speedIndex.map(cutIndex.map(t)); };
    Json result = Json::array();
    for (const auto& field : fields) {
        const auto start = field.is_object() ? number(field, "start") : std::nullopt;
        const auto end = field.is_object() ? number(field, "end") : std::nullopt;
        if (!start || !end) continue;
        double pieceStart = std::max(*start, 0.0);
        const double fieldEnd = std::min(*end, duration);
        for (const auto& [cutStart, cutEnd] : cuts) {
            if (!(pieceStart < fieldEnd)) break;
            if (cutEnd <= pieceStart) continue;
            if (cutStart >= fieldEnd) break;
            if (pieceStart < cutStart) {
                Json piece = field;
                piece["start"] = deliver(pieceStart);
                piece["end"] = deliver(cutStart);
                result.push_back(std::move(piece));
            }
            pieceStart = cutEnd;
        }
        if (pieceStart < fieldEnd) {
            Json piece = field;
            piece["start"] = deliver(pieceStart);
            piece["end"] = deliver(fieldEnd);
            result.push_back(std::move(piece));
        }
    }
    return result;
}

}  // namespace

PreparedZoomDeliveryChannels::PreparedZoomDeliveryChannels(const Inputs& inputs)
    : sourceTrimRange_(inputs.trimRange), sourceDuration_(inputs.masterDurationSeconds) {
    const double m = inputs.masterDurationSeconds;
    normalizedCuts_ = ZoomCutRemap::quantizedToSpliceGrid(ZoomCutRemap::normalized(inputs.cutRanges, m), m,
                                                          ZoomCutRemap::spliceTimescale);
    const double removed = ZoomCutRemap::removedDuration(normalizedCuts_);
    splicedSpeedRegions_ = ZoomSpeedRemap::normalized(
        ZoomSpeedRemap::regionsMappedThroughCuts(inputs.speedRegions, normalizedCuts_), m - removed);
    const auto& cuts = normalizedCuts_;
    const auto& speeds = splicedSpeedRegions_;
    const bool hasSpeeds = !speeds.empty();

    segments_ = ZoomCutRemap::remappedSegments(inputs.segments, cuts);
    audioEdit_ = ZoomCutRemap::remappedAudioEdit(inputs.audioEdit, cuts);
    socialBadges_ = ZoomCutRemap::remappedSocialBadges(inputs.socialBadges, cuts);
    overlayTimeline_ = ZoomCutRemap::remappedOverlayTimeline(inputs.overlayTimeline, cuts);
    // A trim that encloses no time trims nothing, edited or not.
    trimRange_ = inputs.trimRange && inputs.trimRange->first < inputs.trimRange->second ? inputs.trimRange
                                                                                        : std::nullopt;
    if (!cuts.empty() && trimRange_) {
        const double lower = ZoomCutRemap::map(trimRange_->first, cuts);
        const double upper = ZoomCutRemap::map(trimRange_->second, cuts);
        trimRange_ = lower < upper ? std::optional<Range>(Range{lower, upper}) : std::nullopt;
    }
    if (hasSpeeds) {
        segments_ = ZoomSpeedRemap::remappedSegments(segments_, speeds);
        audioEdit_ = ZoomSpeedRemap::remappedAudioEdit(audioEdit_, speeds);
        socialBadges_ = ZoomSpeedRemap::remappedSocialBadges(socialBadges_, speeds);
        overlayTimeline_ = ZoomSpeedRemap::remappedOverlayTimeline(std::move(overlayTimeline_), speeds);
        if (trimRange_) {
            const double lower = ZoomSpeedRemap::map(trimRange_->first, speeds);
            const double upper = ZoomSpeedRemap::map(trimRange_->second, speeds);
            trimRange_ = lower < upper ? std::optional<Range>(Range{lower, upper}) : std::nullopt;
        }
    }
    captions_ =
        ZoomSpeedRemap::remappedCaptions(ZoomCutRemap::remappedCaptions(inputs.captions, cuts), speeds);
    redactions_ = remapped(inputs.redactions);
    highlights_ = remapped(inputs.highlights);
    steps_ = remappedSteps(inputs.steps);
    stepBoundaries_ = remapped(inputs.stepBoundaries, cuts, speeds);
    actionTimeline_ = preparedActionTimeline(inputs);
    canvasFraming_ = remapped(inputs.canvasFraming);
    if (inputs.cameraLayer) cameraLayer_ = remapped(*inputs.cameraLayer);
}

std::optional<ZoomTimelineInfo> PreparedZoomDeliveryChannels::preparedActionTimeline(
    const Inputs& inputs) const {
    const auto& source = inputs.actionTimeline ? inputs.actionTimeline : inputs.overlayTimeline;
    if (!source) return std::nullopt;
    const auto focusFields = source->cameraFocusFields;
    // Everything of the timeline but its events, then only the discrete actions outside cuts.
    ZoomTimelineInfo actions;
    actions.epoch = source->epoch;
    actions.pauseExcluded = source->pauseExcluded;
    actions.overlayStyle = source->overlayStyle;
    actions.cursorExcludedFromCapture = source->cursorExcludedFromCapture;
    actions.syntheticPointerSpans = source->syntheticPointerSpans;
    actions.cursorTraceTimeRange = source->cursorTraceTimeRange;
    actions.pointerRenderSwitches = source->pointerRenderSwitches;
    actions.cameraFocusFields = source->cameraFocusFields;
    for (const auto& event : source->events) {
        if (isAction(event.type) && !strictlyInsideACut(event.t, normalizedCuts_))
            actions.events.push_back(event);
    }
    std::optional<ZoomTimelineInfo> result =
        ZoomCutRemap::remappedOverlayTimeline(std::move(actions), normalizedCuts_);
    if (!splicedSpeedRegions_.empty()) {
        result = ZoomSpeedRemap::remappedOverlayTimeline(std::move(result), splicedSpeedRegions_);
    }
    if (focusFields) {
        result->cameraFocusFields =
            remappedFocusFields(*focusFields, sourceDuration_, normalizedCuts_, splicedSpeedRegions_);
    }
    return result;
}

std::vector<ZoomRedactionRegion> PreparedZoomDeliveryChannels::remapped(
    const std::vector<ZoomRedactionRegion>& redactions) const {
    auto result = ZoomCutRemap::remappedRedactions(redactions, normalizedCuts_);
    if (!splicedSpeedRegions_.empty())
        result = ZoomSpeedRemap::remappedRedactions(result, splicedSpeedRegions_);
    return result;
}

std::vector<ZoomHighlightRegion> PreparedZoomDeliveryChannels::remapped(
    const std::vector<ZoomHighlightRegion>& highlights) const {
    auto result = ZoomCutRemap::remappedHighlights(highlights, normalizedCuts_);
    if (!splicedSpeedRegions_.empty())
        result = ZoomSpeedRemap::remappedHighlights(result, splicedSpeedRegions_);
    return result;
}

std::optional<Json> PreparedZoomDeliveryChannels::filteredSteps(const std::optional<Json>& steps) const {
    if (!steps || !steps->is_object()) return steps;
    const auto markers = steps->find("markers");
    if (markers == steps->end() || !markers->is_array()) return steps;
    Json kept = Json::array();
    for (const auto& marker : *markers) {
        if (!marker.is_object()) continue;
        const auto detached = marker.find("detachedFromVideo");
        if (detached != marker.end() && detached->is_boolean() && detached->get<bool>()) continue;
        const auto appear = number(marker, "appearTime");
        if (!appear || !std::isfinite(*appear) || *appear < 0 || *appear >= sourceDuration_) continue;
        if (sourceTrimRange_ && (*appear < sourceTrimRange_->first || *appear >= sourceTrimRange_->second)) {
            continue;
        }
        kept.push_back(marker);
    }
    Json result = *steps;
    result["markers"] = std::move(kept);
    return result;
}

std::optional<Json> PreparedZoomDeliveryChannels::remappedSteps(const std::optional<Json>& steps) const {
    auto result = ZoomCutRemap::remappedSteps(filteredSteps(steps), normalizedCuts_);
    if (!splicedSpeedRegions_.empty()) result = ZoomSpeedRemap::remappedSteps(result, splicedSpeedRegions_);
    return result;
}

std::optional<ZoomCanvasFraming> PreparedZoomDeliveryChannels::remapped(
    const std::optional<ZoomCanvasFraming>& framing) const {
    auto result = ZoomCutRemap::remappedCanvasFraming(framing, normalizedCuts_);
    if (!splicedSpeedRegions_.empty()) {
        result = ZoomSpeedRemap::remappedCanvasFraming(result, splicedSpeedRegions_);
    }
    return result;
}

PreparedZoomDeliveryChannels::CameraLayer PreparedZoomDeliveryChannels::remapped(
    const CameraLayer& layer) const {
    // A start that is not a number, or before zero, counts as zero.
    const double offset =
        std::isnan(layer.masterSessionStartSeconds) ? 0.0 : std::max(layer.masterSessionStartSeconds, 0.0);
    CameraLayer result = layer;
    if (!normalizedCuts_.empty()) {
        result.timeline = ZoomCutRemap::remappedCameraTimeline(result.timeline, normalizedCuts_, offset);
    }
    if (!splicedSpeedRegions_.empty()) {
        result.timeline =
            ZoomSpeedRemap::remappedCameraTimeline(result.timeline, splicedSpeedRegions_, offset);
    }
    return result;
}

std::vector<double> PreparedZoomDeliveryChannels::remapped(const std::vector<double>& times,
                                                           const std::vector<Range>& cuts,
                                                           const std::vector<ZoomSpeedRegion>& speeds) {
    std::vector<double> result = times;
    if (!cuts.empty()) {
        const ZoomCutIndex index(cuts);
        for (auto& t : result) t = index.map(t);
    }
    if (!speeds.empty()) {
        const ZoomSpeedIndex index(speeds);
        for (auto& t : result) t = index.map(t);
    }
    return result;
}

}  // namespace doziv
