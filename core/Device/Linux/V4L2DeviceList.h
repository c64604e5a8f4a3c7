#pragma once
// Lists V4L2 video-capture devices (/dev/video*) with their formats. A node that is not a capture
// device (metadata nodes, encoders) is left out.
#include "Device/DeviceTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace doziv::V4L2DeviceList {

// "/dev/video*" paths in node order (video2 before video10).
std::vector<std::string> nodes();
// Capture devices in node order; uniqueID is the bus info plus card ("usb-0000:00:14.0-1:HD Camera").
std::vector<CaptureDeviceDescription> list();
// The description of one node, nullopt when it is no capture device.
std::optional<CaptureDeviceDescription> describe(const std::string& devicePath);

}  // namespace doziv::V4L2DeviceList
