#pragma once
// The system-audio back ends of this build, in order of preference.
#include "Audio/SystemAudioStreamBackend.h"
#include "Device/BackendRegistry.h"

#include <memory>

namespace doziv {

class SystemAudioBackendRegistry {
public:
    static const BackendRegistry<std::shared_ptr<SystemAudioStreamBackend>>& backends();
    static std::shared_ptr<SystemAudioStreamBackend> make() { return backends().make(); }
    // Whether the session offers any of them (a sound server answers).
    static bool isAvailable() { return backends().hasUsable(); }
};

}  // namespace doziv
