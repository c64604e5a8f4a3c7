#pragma once
// How a display change is described: the flags a display callback reports, and the diff of two
// display lists that produces them. The screen back end and the device monitor share it.
#include "Utilities/Geometry.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace doziv {

// Display reconfiguration flags, as the platform's display callback reports them.
enum DisplayReconfigurationFlags : uint32_t {
    kDisplayBeginConfigurationFlag = 1,
    kDisplayMovedFlag = 2,
    kDisplaySetMainFlag = 4,
    kDisplaySetModeFlag = 8,
    kDisplayAddFlag = 16,
    kDisplayRemoveFlag = 32,
};

// One display as a change watcher sees it.
struct MonitorSnapshot {
    uint32_t displayID = 0;
    Rect frame;  // root pixels
};
// The per-display flags that turn `before` into `after`: removed, added, moved (origin changed) and
// mode set (size changed). Displays that did not change are not listed.
std::vector<std::pair<uint32_t, uint32_t>> displayReconfigurations(const std::vector<MonitorSnapshot>& before,
                                                                   const std::vector<MonitorSnapshot>& after);

}  // namespace doziv
