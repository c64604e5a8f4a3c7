#include "Composition/ZoomCameraLayerInstruction.h"

#include "Composition/CameraEventOrder.h"

#include <algorithm>

namespace doziv {

ZoomCameraLayerInstruction::ZoomCameraLayerInstruction(Fields fields) : fields_(std::move(fields)) {
    auto& events = fields_.cameraTimeline.events;
    if (!CameraEventOrder::isSortedByTime(events)) events = CameraEventOrder::sortedByTime(std::move(events));
    std::stable_sort(fields_.segments.begin(), fields_.segments.end(),
                     [](const ZoomSegment& a, const ZoomSegment& b) { return a.start < b.start; });
    if (fields_.screenLayout) {
        auto& excluded = fields_.bubbleOcclusionExcludedWindows;
        for (const auto& window :
             fields_.screenLayout->managedPlacementWindows(fields_.masterRect, fields_.reduceMotion)) {
            if (std::find(excluded.begin(), excluded.end(), window) == excluded.end())
                excluded.push_back(window);
        }
    }
}

std::vector<int32_t> ZoomCameraLayerInstruction::requiredSourceTrackIDs() const {
    std::vector<int32_t> ids{fields_.screenTrackID};
    if (fields_.cameraTrackID != 0) ids.push_back(fields_.cameraTrackID);
    return ids;
}

Rect ZoomCameraLayerInstruction::cropAt(double time) const {
    if (!fields_.zoomCrop) return fields_.masterRect;
    const Rect crop = fields_.zoomCrop(time);
    return crop.isEmpty() ? fields_.masterRect : crop;
}

}  // namespace doziv
