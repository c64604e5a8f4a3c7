#pragma once
// The device platforms of this build (device lists and permissions for the enumerator, hot-plug and
// display changes for the monitor), in order of preference.
#include "Device/BackendRegistry.h"
#include "Device/DeviceMonitor.h"
#include "Device/DevicePlatform.h"

#include <functional>
#include <memory>

namespace doziv {

class DevicePlatformRegistry {
public:
    struct Backends {
        std::function<std::shared_ptr<DevicePlatform>()> makePlatform;
        std::function<std::shared_ptr<DeviceMonitorPlatform>()> makeMonitorPlatform;
    };
    static const BackendRegistry<Backends>& backends();
    static std::shared_ptr<DevicePlatform> makePlatform() { return backends().make().makePlatform(); }
    static std::shared_ptr<DeviceMonitorPlatform> makeMonitorPlatform() {
        return backends().make().makeMonitorPlatform();
    }
};

}  // namespace doziv
