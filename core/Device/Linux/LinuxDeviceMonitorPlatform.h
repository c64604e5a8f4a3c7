#pragma once
// The device monitor's platform on Linux: udev and the sound server for capture devices, RandR for
// displays.
#include "Device/DeviceMonitor.h"

#include <memory>

namespace doziv {

std::shared_ptr<DeviceMonitorPlatform> makeLinuxDeviceMonitorPlatform();

}  // namespace doziv
