#include "Audio/SystemAudioBackendRegistry.h"

#include "Audio/Linux/PulseSystemAudioStream.h"
#include "Device/Linux/PulseContext.h"

namespace doziv {

namespace {
bool hasPulseServer() {
    try {
        return PulseContext::shared()->isReady();
    } catch (const Error&) {
        return false;
    }
}
}  // namespace

const BackendRegistry<std::shared_ptr<SystemAudioStreamBackend>>& SystemAudioBackendRegistry::backends() {
    // The monitor of the default sink, through PulseAudio or PipeWire's Pulse server.
    static const BackendRegistry<std::shared_ptr<SystemAudioStreamBackend>> registry({
        {"PulseAudio", &hasPulseServer,
         []() -> std::shared_ptr<SystemAudioStreamBackend> { return PulseSystemAudioStream::create(); }},
    });
    return registry;
}

}  // namespace doziv
