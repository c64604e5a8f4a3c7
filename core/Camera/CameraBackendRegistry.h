#pragma once
// The camera layers of this build, in order of preference.
#include "Camera/CameraDeviceLayer.h"
#include "Device/BackendRegistry.h"

#include <memory>

namespace doziv {

class CameraBackendRegistry {
public:
    static const BackendRegistry<std::shared_ptr<CameraDeviceLayer>>& backends();
    // Throws when the chosen layer cannot be set up.
    static std::shared_ptr<CameraDeviceLayer> make() { return backends().make(); }
};

}  // namespace doziv
