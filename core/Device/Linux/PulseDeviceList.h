#pragma once
// PulseAudio input sources (monitors of sinks left out) with the server's default source. A short-lived
// connection on a threaded main loop per call.
#include "Device/DeviceTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace doziv::PulseDeviceList {

struct Result {
    std::vector<CaptureDeviceDescription> sources;  // uniqueID = source name, localizedName = description
    std::optional<std::string> defaultSourceName;
};

// An empty result when no server answers within a few seconds.
Result list();

}  // namespace doziv::PulseDeviceList
