#pragma once
// Turns camera node changes (udev add/remove of /dev/video*) into hot-plug notifications named like
// the camera list names them ("<bus info>:<card>"). A removed node can no longer be asked who it was,
// so the id each node had when it was seen is kept.
#include "Device/DevicePlatform.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

class CameraHotplugTranslator {
public:
    // The description of one node; nothing when it is no video-capture device.
    using Describe = std::function<std::optional<CaptureDeviceDescription>(const std::string& node)>;
    explicit CameraHotplugTranslator(Describe describe);

    // Remembers the cameras behind nodes already present, without reporting them.
    void seed(const std::vector<std::string>& nodes);
    // Nothing for nodes that are no camera, nodes never seen, and a second node of a camera already
    // present (or a remaining one when one of two goes).
    std::optional<HotplugNotification> nodeAdded(const std::string& node);
    std::optional<HotplugNotification> nodeRemoved(const std::string& node);

private:
    bool idPresentLocked(const std::string& uniqueID) const;
    Describe describe_;
    std::mutex mutex_;
    std::map<std::string, CaptureDeviceDescription> nodes_;  // node path → camera seen there
};

}  // namespace doziv
