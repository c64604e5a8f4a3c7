#include "Device/DisplayReconfiguration.h"

#include <algorithm>

namespace doziv {

std::vector<std::pair<uint32_t, uint32_t>> displayReconfigurations(
    const std::vector<MonitorSnapshot>& before, const std::vector<MonitorSnapshot>& after) {
    std::vector<std::pair<uint32_t, uint32_t>> changes;
    for (const auto& old : before) {
        auto it =
            std::find_if(after.begin(), after.end(), [&](auto& m) { return m.displayID == old.displayID; });
        if (it == after.end()) {
            changes.emplace_back(old.displayID, kDisplayRemoveFlag);
            continue;
        }
        uint32_t flags = 0;
        if (it->frame.origin != old.frame.origin) flags |= kDisplayMovedFlag;
        if (it->frame.size != old.frame.size) flags |= kDisplaySetModeFlag;
        if (flags) changes.emplace_back(old.displayID, flags);
    }
    for (const auto& fresh : after)
        if (std::none_of(before.begin(), before.end(),
                         [&](auto& m) { return m.displayID == fresh.displayID; }))
            changes.emplace_back(fresh.displayID, kDisplayAddFlag);
    return changes;
}

}  // namespace doziv
