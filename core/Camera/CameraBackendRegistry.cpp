#include "Camera/CameraBackendRegistry.h"

#include "Camera/Linux/V4L2CameraLayer.h"

namespace doziv {

const BackendRegistry<std::shared_ptr<CameraDeviceLayer>>& CameraBackendRegistry::backends() {
    // V4L2 nodes with udev hot-plug. A PipeWire camera portal would go first, for sandboxed sessions.
    static const BackendRegistry<std::shared_ptr<CameraDeviceLayer>> registry({
        {"V4L2", nullptr, []() -> std::shared_ptr<CameraDeviceLayer> { return V4L2CameraLayer::make(); }},
    });
    return registry;
}

}  // namespace doziv
