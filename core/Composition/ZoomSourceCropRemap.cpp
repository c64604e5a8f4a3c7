#include "Composition/ZoomSourceCropRemap.h"

#include <algorithm>

namespace doziv {

namespace {

Rect croppedSpace(const Rect& crop) {
    return {0, 0, crop.width(), crop.height()};
}

Rect moved(const Rect& rect, const Rect& crop) {
    return rect.offsetBy(-crop.minX(), -crop.minY());
}

void shift(std::optional<double>& value, double by) {
    if (value) *value -= by;
}

// Focus fields kept with the timeline carry a rectangle {"x", "y", "width", "height"} in master pixels.
void shiftFocusFields(Json& fields, const Rect& crop) {
    if (!fields.is_array()) return;
    for (auto& field : fields) {
        if (!field.is_object()) continue;
        const auto rect = field.find("rect");
        if (rect == field.end() || !rect->is_object()) continue;
        for (const auto& [key, by] : {std::pair{"x", crop.minX()}, std::pair{"y", crop.minY()}}) {
            const auto value = rect->find(key);
            if (value != rect->end() && value->is_number()) *value = value->get<double>() - by;
        }
    }
}

}  // namespace

ZoomTimelineInfo ZoomSourceCropRemap::remappedTimeline(ZoomTimelineInfo timeline, const Rect& crop) {
    for (auto& event : timeline.events) {
        shift(event.x, crop.minX());
        shift(event.y, crop.minY());
    }
    if (timeline.cameraFocusFields) shiftFocusFields(*timeline.cameraFocusFields, crop);
    return timeline;
}

ZoomCameraTimeline ZoomSourceCropRemap::remappedCameraTimeline(ZoomCameraTimeline timeline,
                                                               const Rect& crop) {
    for (auto& event : timeline.events) {
        shift(event.x, crop.minX());
        shift(event.y, crop.minY());
    }
    if (timeline.scenes) {
        for (auto& scene : *timeline.scenes) {
            auto x = scene.x(), y = scene.y();
            shift(x, crop.minX());
            shift(y, crop.minY());
            scene.setFrameValues(x, y, scene.w(), scene.h());
        }
    }
    return timeline;
}

ZoomScreenLayoutTimeline ZoomSourceCropRemap::remappedScreenLayout(const ZoomScreenLayoutTimeline& layout,
                                                                   const Rect& crop) {
    auto spans = layout.spans();
    for (auto& span : spans) {
        if (!span.screenRect) continue;
        const Rect clipped = moved(*span.screenRect, crop).intersection(croppedSpace(crop));
        if (clipped.isNull() || clipped.width() < 1 || clipped.height() < 1)
            span.screenRect.reset();
        else
            span.screenRect = clipped;
    }
    return ZoomScreenLayoutTimeline(std::move(spans), layout.cinematicTransitions(),
                                    layout.placementBoundaries());
}

std::vector<ZoomSegment> ZoomSourceCropRemap::remappedSegments(std::vector<ZoomSegment> segments,
                                                               const Rect& crop) {
    for (auto& segment : segments) {
        segment.center.x = std::clamp(segment.center.x - crop.minX(), 0.0, crop.width());
        segment.center.y = std::clamp(segment.center.y - crop.minY(), 0.0, crop.height());
        if (segment.centerKeyframes) {
            for (auto& keyframe : *segment.centerKeyframes) {
                keyframe.x -= crop.minX();
                keyframe.y -= crop.minY();
            }
        }
    }
    return segments;
}

std::vector<ZoomRedactionRegion> ZoomSourceCropRemap::remappedRedactions(
    std::vector<ZoomRedactionRegion> regions, const Rect& crop) {
    if (regions.empty()) return regions;
    std::vector<ZoomRedactionRegion> kept;
    for (auto& region : regions) {
        const Rect clipped = moved(region.rect.cgRect(), crop).intersection(croppedSpace(crop));
        if (clipped.isNull() || !(clipped.width() > 0) || !(clipped.height() > 0)) continue;
        region.rect = ZoomPixelRect::fromRect(clipped);
        kept.push_back(std::move(region));
    }
    return kept;
}

std::vector<ZoomHighlightRegion> ZoomSourceCropRemap::remappedHighlights(
    std::vector<ZoomHighlightRegion> regions, const Rect& crop) {
    std::vector<ZoomHighlightRegion> kept;
    for (auto& region : regions) {
        const Rect clipped = moved(region.rect.cgRect(), crop).intersection(croppedSpace(crop));
        if (clipped.isNull() || clipped.width() < 1 || clipped.height() < 1) continue;
        region.rect = ZoomPixelRect::fromRect(clipped);
        kept.push_back(std::move(region));
    }
    return kept;
}

}  // namespace doziv
