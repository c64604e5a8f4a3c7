#include "Composition/ZoomCameraLayerInstruction.h"

#include "Composition/CameraEventOrder.h"

namespace doziv {

ZoomCameraLayerInstruction::ZoomCameraLayerInstruction(Fields fields) : fields_(std::move(fields)) {
    auto& events = fields_.cameraTimeline.events;
    if (!CameraEventOrder::isSortedByTime(events)) events = CameraEventOrder::sortedByTime(std::move(events));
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
