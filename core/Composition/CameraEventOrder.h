#pragma once
#include "ZoomTimeline/ZoomCameraEvent.h"

#include <vector>

namespace doziv {

// Per-frame lookups search the camera events by time, so they must be in time order. A track written
// by hand or by an older version may not be: it is put in order (equal times keep their order) once,
// where the instruction is made, instead of searched as it is.
namespace CameraEventOrder {

bool isSortedByTime(const std::vector<ZoomCameraEvent>& events);
std::vector<ZoomCameraEvent> sortedByTime(std::vector<ZoomCameraEvent> events);

}  // namespace CameraEventOrder
}  // namespace doziv
