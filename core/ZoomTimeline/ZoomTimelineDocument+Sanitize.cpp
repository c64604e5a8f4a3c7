#include "ZoomTimeline/ZoomEditTrackFacts.h"
#include "ZoomTimeline/ZoomTimelineDocument.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

bool isFinite(const std::optional<double>& value) {
    return !value || std::isfinite(*value);
}

std::vector<ZoomSegment> sortedIfNeeded(std::vector<ZoomSegment> segments) {
    for (size_t i = 1; i < segments.size(); ++i) {
        if (segments[i].start < segments[i - 1].start) {
            std::stable_sort(segments.begin(), segments.end(),
                             [](const ZoomSegment& a, const ZoomSegment& b) { return a.start < b.start; });
            break;
        }
    }
    return segments;
}

std::vector<ZoomSegment> cleanedSegments(const std::vector<ZoomSegment>& segments,
                                         const ZoomPixelRect& master) {
    const double minX = std::min(master.x, master.x + master.width);
    const double maxX = std::max(master.x, master.x + master.width);
    const double minY = std::min(master.y, master.y + master.height);
    const double maxY = std::max(master.y, master.y + master.height);
    std::vector<ZoomSegment> result;
    result.reserve(segments.size());
    for (const auto& original : segments) {
        if (!std::isfinite(original.start) || !std::isfinite(original.end) ||
            !std::isfinite(original.scale) || !std::isfinite(original.center.x) ||
            !std::isfinite(original.center.y))
            continue;
        ZoomSegment segment = original;
        segment.start = std::max(segment.start, 0.0);
        segment.end = std::max(segment.end, 0.0);
        if (segment.end - segment.start < ZoomTimelineDocument::minimumSegmentDuration) continue;
        segment.center.x = std::min(maxX, std::max(segment.center.x, minX));
        segment.center.y = std::min(maxY, std::max(segment.center.y, minY));
        if (segment.scale <= ZoomTimelineDocument::minimumScale)
            segment.scale = ZoomTimelineDocument::minimumScale;
        else if (segment.scale > ZoomTimelineDocument::maximumScale)
            segment.scale = ZoomTimelineDocument::maximumScale;
        if (segment.centerKeyframes) {
            std::vector<ZoomPathKeyframe> kept;
            for (const auto& keyframe : *segment.centerKeyframes)
                if (std::isfinite(keyframe.t) && keyframe.t >= 0 && std::isfinite(keyframe.x) &&
                    std::isfinite(keyframe.y))
                    kept.push_back(keyframe);
            std::stable_sort(kept.begin(), kept.end(),
                             [](const ZoomPathKeyframe& a, const ZoomPathKeyframe& b) { return a.t < b.t; });
            if (kept.empty())
                segment.centerKeyframes.reset();
            else if (kept != *segment.centerKeyframes)
                segment.centerKeyframes = std::move(kept);
        }
        result.push_back(std::move(segment));
    }
    return sortedIfNeeded(std::move(result));
}

// The crop limited to the master rectangle; nothing when no usable area is left.
std::optional<ZoomPixelRect> sanitizedCrop(const ZoomPixelRect& crop, const ZoomPixelRect& master) {
    if (!crop.isUsable() || !master.isUsable()) return std::nullopt;
    const double left = std::max(crop.x, master.x);
    const double top = std::max(crop.y, master.y);
    const double right = std::min(crop.x + crop.width, master.x + master.width);
    const double bottom = std::min(crop.y + crop.height, master.y + master.height);
    if (!(right > left) || !(bottom > top)) return std::nullopt;
    return ZoomPixelRect{left, top, right - left, bottom - top};
}

std::optional<ZoomExportTrim> sanitizedTrim(const std::optional<ZoomExportTrim>& trim) {
    if (!trim) return std::nullopt;
    std::optional<double> start = trim->start;
    std::optional<double> end = trim->end;
    if (start && !(std::isfinite(*start) && *start >= 0)) start.reset();
    if (end && !(std::isfinite(*end) && *end > 0)) end.reset();
    if (!start && !end) return std::nullopt;
    if (start && end && *end <= *start) return std::nullopt;
    return ZoomExportTrim{start, end};
}

bool usableRange(double start, double end) {
    return std::isfinite(start) && std::isfinite(end) && start >= 0 && start < end;
}

template <typename T, typename Keep>
std::optional<std::vector<T>> keptList(const std::optional<std::vector<T>>& list, Keep keep) {
    if (!list) return std::nullopt;
    std::vector<T> kept;
    for (const auto& element : *list)
        if (keep(element)) kept.push_back(element);
    if (kept.size() == list->size()) return list;
    if (kept.empty()) return std::nullopt;
    return kept;
}

std::optional<std::string> languageOf(const Json& version) {
    auto found = version.find("languageId");
    if (found == version.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

ZoomTimelineDocument ZoomTimelineDocument::sanitized() const {
    ZoomTimelineDocument copy = *this;
    const bool validGeometry = hasValidCaptureGeometry();
    if (validGeometry) {
        auto& events = copy.timeline.events;
        auto usable = [](const ZoomTimelineEvent& event) {
            return std::isfinite(event.t) && event.t >= 0 && isFinite(event.x) && isFinite(event.y) &&
                   isFinite(event.w) && isFinite(event.h);
        };
        if (!std::all_of(events.begin(), events.end(), usable)) {
            std::vector<ZoomTimelineEvent> kept;
            kept.reserve(events.size());
            for (auto& event : events)
                if (usable(event)) kept.push_back(std::move(event));
            events = std::move(kept);
        }
        for (auto& event : events)
            if (event.t == 0) event.t = 0;  // -0 reads as 0
        auto cleaned = cleanedSegments(copy.segments_, capture.masterRect);
        if (cleaned != copy.segments_) copy.setSegments(std::move(cleaned));
        if (copy.zoomsRecordedBaseline_) {
            auto& baseline = *copy.zoomsRecordedBaseline_;
            auto segments = cleanedSegments(baseline.segments, capture.masterRect);
            for (auto& segment : segments)
                segment = segment.applyingAutomaticZoomBypass(baseline.automaticZoomsBypassed);
            baseline.segments = std::move(segments);
            copy.schemaVersion = copy.requiredSegmentSchemaVersion();
        }
        if (copy.canvasStackFraction && !std::isfinite(*copy.canvasStackFraction))
            copy.canvasStackFraction.reset();
        if (copy.sourceCrop) copy.sourceCrop = sanitizedCrop(*copy.sourceCrop, capture.masterRect);
    } else {
        copy.setSegments({});
        if (copy.zoomsRecordedBaseline_) {
            copy.zoomsRecordedBaseline_->segments.clear();
            copy.schemaVersion = copy.requiredSegmentSchemaVersion();
        }
        copy.timeline.events.clear();
        copy.sourceCrop.reset();
    }

    // Captions and language versions.
    std::optional<std::string> sourceLanguage;
    if (copy.sourceCaptions) {
        auto found = copy.sourceCaptions->find("language");
        if (found != copy.sourceCaptions->end() && found->is_string())
            sourceLanguage = found->get<std::string>();
    }
    const bool sourceHasVersion =
        sourceLanguage && copy.versions &&
        std::any_of(copy.versions->begin(), copy.versions->end(),
                    [&](const Json& version) { return languageOf(version) == sourceLanguage; });
    if (copy.sourceCaptions) {
        Json cleaned = zoomtracks::sanitizedCaptions(*copy.sourceCaptions);
        if (sourceHasVersion || zoomtracks::usableCueCount(cleaned) > 0)
            copy.sourceCaptions = std::move(cleaned);
        else
            copy.sourceCaptions.reset();
    }
    if (copy.versions && copy.versions->empty()) copy.versions.reset();
    if (copy.versions) {
        for (auto& version : *copy.versions) {
            auto found = version.find("captions");
            if (found == version.end() || found->is_null()) continue;
            Json cleaned = zoomtracks::sanitizedCaptions(*found);
            if (zoomtracks::usableCueCount(cleaned) > 0)
                *found = std::move(cleaned);
            else
                version.erase("captions");
        }
    }
    if (copy.captions) {
        Json cleaned = zoomtracks::sanitizedCaptions(*copy.captions);
        if (zoomtracks::usableCueCount(cleaned) > 0)
            copy.captions = std::move(cleaned);
        else
            copy.captions.reset();
    }
    if (copy.activeVersionId && copy.versions) {
        for (const auto& version : *copy.versions) {
            if (languageOf(version) != copy.activeVersionId) continue;
            auto found = version.find("captions");
            copy.captions =
                found == version.end() || found->is_null() ? std::nullopt : std::optional<Json>(*found);
            break;
        }
    }

    copy.exportTrim = sanitizedTrim(copy.exportTrim);
    copy.sectionCuts = keptList(
        copy.sectionCuts, [](const ZoomExportCutRange& cut) { return usableRange(cut.start, cut.end); });
    copy.speedRegions = keptList(copy.speedRegions, [](const ZoomExportSpeedRegion& region) {
        return usableRange(region.start, region.end) && std::isfinite(region.rate) &&
               (region.rate == 2.0 || region.rate == 4.0);
    });

    if (validGeometry && copy.socialBadges_) {
        copy.socialBadges_ = zoomtracks::sanitizedBadges(*copy.socialBadges_);
        if (copy.socialBadges_ && zoomtracks::badgesContainCreatorData(*copy.socialBadges_))
            copy.schemaVersion = std::max(copy.schemaVersion, creatorBadgeSchemaVersion);
    }
    return copy;
}

void ZoomTimelineDocument::overlayVoiceFields(const ZoomTimelineDocument& other) {
    versions = other.versions;
    activeVersionId = other.activeVersionId;
    sourceCaptions = other.sourceCaptions;
    captions = other.captions;
    stampLanguageVersionsSchemaIfNeeded();
}

}  // namespace doziv
