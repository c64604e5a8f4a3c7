#include "Device/Linux/CameraHotplugTranslator.h"

#include <algorithm>

namespace doziv {

CameraHotplugTranslator::CameraHotplugTranslator(Describe describe) : describe_(std::move(describe)) {}

bool CameraHotplugTranslator::idPresentLocked(const std::string& uniqueID) const {
    return std::any_of(nodes_.begin(), nodes_.end(),
                       [&](const auto& entry) { return entry.second.uniqueID == uniqueID; });
}

void CameraHotplugTranslator::seed(const std::vector<std::string>& nodes) {
    for (const auto& node : nodes) {
        auto description = describe_(node);
        if (!description) continue;
        std::lock_guard lock(mutex_);
        nodes_[node] = std::move(*description);
    }
}

std::optional<HotplugNotification> CameraHotplugTranslator::nodeAdded(const std::string& node) {
    auto description = describe_(node);  // outside the lock: it opens the device
    if (!description) return std::nullopt;
    std::lock_guard lock(mutex_);
    // A node path reused by another camera replaces the old entry.
    nodes_.erase(node);
    const bool alreadyPresent = idPresentLocked(description->uniqueID);
    nodes_[node] = *description;
    if (alreadyPresent) return std::nullopt;
    return HotplugNotification{true, "camera", description->uniqueID, description->localizedName};
}

std::optional<HotplugNotification> CameraHotplugTranslator::nodeRemoved(const std::string& node) {
    std::lock_guard lock(mutex_);
    auto it = nodes_.find(node);
    if (it == nodes_.end()) return std::nullopt;
    CaptureDeviceDescription gone = std::move(it->second);
    nodes_.erase(it);
    if (idPresentLocked(gone.uniqueID)) return std::nullopt;
    return HotplugNotification{false, "camera", gone.uniqueID, gone.localizedName};
}

}  // namespace doziv
