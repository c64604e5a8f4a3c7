#pragma once
// The microphone back ends of this build, in order of preference.
#include "Audio/MicrophoneBackends.h"
#include "Device/BackendRegistry.h"

namespace doziv {

class MicrophoneBackendRegistry {
public:
    static const BackendRegistry<MicrophoneBackendFactory>& backends();
    // The chosen back end's parts, named after it.
    static MicrophoneBackendFactory make() { return backends().make(); }
};

}  // namespace doziv
