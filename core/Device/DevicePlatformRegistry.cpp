#include "Device/DevicePlatformRegistry.h"

#include "Device/Linux/LinuxDeviceMonitorPlatform.h"
#include "Device/Linux/LinuxDevicePlatform.h"

namespace doziv {

const BackendRegistry<DevicePlatformRegistry::Backends>& DevicePlatformRegistry::backends() {
    // V4L2 and udev cameras, PulseAudio sources, RandR displays and EWMH windows. A Wayland session
    // would list its displays and windows through other means, as an entry before this one.
    static const BackendRegistry<Backends> registry({
        {"Linux (V4L2, PulseAudio, X11)", nullptr,
         [] {
             return Backends{
                 []() -> std::shared_ptr<DevicePlatform> { return std::make_shared<LinuxDevicePlatform>(); },
                 &makeLinuxDeviceMonitorPlatform};
         }},
    });
    return registry;
}

}  // namespace doziv
