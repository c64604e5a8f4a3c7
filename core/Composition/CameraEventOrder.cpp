#include "Composition/CameraEventOrder.h"

#include <algorithm>

namespace doziv::CameraEventOrder {

namespace {
bool earlier(const ZoomCameraEvent& a, const ZoomCameraEvent& b) {
    return a.t < b.t;
}
}  // namespace

bool isSortedByTime(const std::vector<ZoomCameraEvent>& events) {
    return std::is_sorted(events.begin(), events.end(), earlier);
}

std::vector<ZoomCameraEvent> sortedByTime(std::vector<ZoomCameraEvent> events) {
    std::stable_sort(events.begin(), events.end(), earlier);
    return events;
}

}  // namespace doziv::CameraEventOrder
