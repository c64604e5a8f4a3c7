#include "Composition/ZoomChannelRemap.h"

#include <cmath>

namespace doziv {

namespace {

std::optional<double> numberMember(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) return std::nullopt;
    return found->get<double>();
}

bool isTrue(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

std::optional<ZoomChannelRemap::Range> ZoomChannelRemap::range(const std::optional<Range>& range,
                                                               const TimeFunction& map) {
    if (!range) return std::nullopt;
    const double lower = map(range->first);
    const double upper = map(range->second);
    if (!(lower < upper)) return std::nullopt;
    return Range{lower, upper};
}

std::vector<ZoomPathKeyframe> ZoomChannelRemap::dedupingCollapsedKnots(
    std::vector<ZoomPathKeyframe> keyframes) {
    if (keyframes.size() < 2) return keyframes;
    std::vector<ZoomPathKeyframe> kept;
    kept.reserve(keyframes.size());
    for (auto& keyframe : keyframes) {
        if (!kept.empty() && kept.back().t == keyframe.t) {
            kept.back() = keyframe;
        } else {
            kept.push_back(keyframe);
        }
    }
    return kept;
}

std::vector<ZoomSegment> ZoomChannelRemap::segments(const std::vector<ZoomSegment>& segments,
                                                    const TimeFunction& map) {
    std::vector<ZoomSegment> result;
    result.reserve(segments.size());
    for (const auto& segment : segments) {
        const double start = map(segment.start);
        const double end = map(segment.end);
        if (!(end - start > segmentMinimumSpan)) continue;
        ZoomSegment copy = segment;
        copy.start = start;
        copy.end = end;
        if (copy.centerKeyframes) {
            for (auto& keyframe : *copy.centerKeyframes) keyframe.t = map(keyframe.t);
            copy.centerKeyframes = dedupingCollapsedKnots(std::move(*copy.centerKeyframes));
        }
        result.push_back(std::move(copy));
    }
    return result;
}

std::optional<ZoomAudioEdit> ZoomChannelRemap::audioEdit(const std::optional<ZoomAudioEdit>& edit,
                                                         const TimeFunction& map) {
    if (!edit) return std::nullopt;
    ZoomAudioEdit result = *edit;
    result.mutedRanges.clear();
    for (const auto& range : edit->mutedRanges) {
        ZoomAudioEdit::Range mapped = range;
        mapped.start = map(range.start);
        mapped.end = map(range.end);
        if (mapped.end - mapped.start >= mutedRangeMinimumSpan) result.mutedRanges.push_back(mapped);
    }
    return result;
}

std::optional<Json> ZoomChannelRemap::socialBadges(const std::optional<Json>& track,
                                                   const TimeFunction& map) {
    if (!track || !track->is_object()) return track;
    const auto items = track->find("items");
    if (items == track->end() || !items->is_array()) return track;
    Json kept = Json::array();
    for (const auto& item : *items) {
        if (!item.is_object() || isTrue(item, "isPersistent")) {
            kept.push_back(item);
            continue;
        }
        const auto start = numberMember(item, "start");
        const auto end = numberMember(item, "end");
        if (!start || !end) {
            kept.push_back(item);  // nothing timed to move
            continue;
        }
        Json copy = item;
        copy["start"] = map(*start);
        copy["end"] = map(*end);
        if (copy["end"].get<double>() - copy["start"].get<double>() > itemMinimumSpan) {
            kept.push_back(std::move(copy));
        }
    }
    Json result = *track;
    result["items"] = std::move(kept);
    return result;
}

namespace {

template <typename Region>
std::vector<Region> spanned(const std::vector<Region>& regions, const ZoomChannelRemap::TimeFunction& map,
                            double minimum) {
    std::vector<Region> result;
    result.reserve(regions.size());
    for (const auto& region : regions) {
        Region copy = region;
        copy.start = map(region.start);
        copy.end = map(region.end);
        if (copy.end - copy.start > minimum) result.push_back(std::move(copy));
    }
    return result;
}

}  // namespace

std::vector<ZoomRedactionRegion> ZoomChannelRemap::redactions(const std::vector<ZoomRedactionRegion>& regions,
                                                              const TimeFunction& map) {
    return spanned(regions, map, itemMinimumSpan);
}

std::vector<ZoomHighlightRegion> ZoomChannelRemap::highlights(const std::vector<ZoomHighlightRegion>& regions,
                                                              const TimeFunction& map) {
    return spanned(regions, map, itemMinimumSpan);
}

std::optional<Json> ZoomChannelRemap::steps(const std::optional<Json>& track, const TimeFunction& map,
                                            const StepFilter& filter) {
    if (!track || !track->is_object()) return track;
    const auto markers = track->find("markers");
    if (markers == track->end() || !markers->is_array()) return track;
    Json kept = Json::array();
    for (const auto& marker : *markers) {
        if (!marker.is_object()) continue;
        const auto appear = numberMember(marker, "appearTime");
        if (!appear) continue;
        if (filter.dropDetached && isTrue(marker, "detachedFromVideo")) continue;
        // -0 counts as 0 and stays.
        if (filter.dropNegativeOrNonFinite && (!std::isfinite(*appear) || *appear < 0)) continue;
        bool insideCut = false;
        for (const auto& [start, end] : filter.dropInside) {
            if (start <= *appear && *appear < end) {
                insideCut = true;
                break;
            }
        }
        if (insideCut) continue;
        Json copy = marker;
        const double mappedAppear = map(*appear);
        copy["appearTime"] = mappedAppear;
        if (const auto disappear = numberMember(marker, "disappearTime")) {
            const double mappedDisappear = map(*disappear);
            if (!(mappedDisappear - mappedAppear > itemMinimumSpan)) continue;
            copy["disappearTime"] = mappedDisappear;
        }
        kept.push_back(std::move(copy));
    }
    Json result = *track;
    result["markers"] = std::move(kept);
    return result;
}

std::optional<ZoomCanvasFraming> ZoomChannelRemap::canvasFraming(
    const std::optional<ZoomCanvasFraming>& framing, const TimeFunction& map) {
    if (!framing || !framing->followKeyframes) return framing;
    ZoomCanvasFraming result = *framing;
    for (auto& keyframe : *result.followKeyframes) keyframe.t = map(keyframe.t);
    result.followKeyframes = dedupingCollapsedKnots(std::move(*result.followKeyframes));
    return result;
}

ZoomCameraTimeline ZoomChannelRemap::cameraTimeline(const ZoomCameraTimeline& timeline,
                                                    const TimeFunction& map, double geometryTimeOffset) {
    ZoomCameraTimeline result = timeline;
    for (auto& event : result.events) {
        event.t = geometryTimeOffset + map(event.t - geometryTimeOffset);
    }
    if (timeline.scenes) {
        std::vector<ZoomCameraScene> scenes;
        for (const auto& scene : *timeline.scenes) {
            const double start = map(scene.start());
            const double end = map(scene.end());
            if (!(end - start > cameraSceneMinimumSpan)) continue;
            ZoomCameraScene copy = scene;
            copy.setStart(start);
            copy.setEnd(end);
            scenes.push_back(std::move(copy));
        }
        result.scenes = std::move(scenes);
    }
    return result;
}

std::optional<ZoomCaptionTrack> ZoomChannelRemap::captions(const std::optional<ZoomCaptionTrack>& track,
                                                           const TimeFunction& map) {
    if (!track) return std::nullopt;
    ZoomCaptionTrack result = *track;
    result.cues.clear();
    for (const auto& cue : track->cues) {
        ZoomCaptionCue copy = cue;
        copy.start = map(cue.start);
        copy.end = map(cue.end);
        if (!(copy.end - copy.start > itemMinimumSpan)) continue;
        if (copy.words) {
            for (auto& word : *copy.words) {
                word.start = map(word.start);
                word.end = map(word.end);
            }
        }
        result.cues.push_back(std::move(copy));
    }
    return result;
}

}  // namespace doziv
