#include "Audio/MicrophoneBackendRegistry.h"

#include "Audio/Linux/PulseAudioDeviceDirectory.h"
#include "Audio/Linux/PulseInputDeviceEvents.h"
#include "Audio/Linux/PulseMicrophoneBackends.h"

namespace doziv {

namespace {
MicrophoneBackendFactory pulseAudioBackends() {
    MicrophoneBackendFactory f;
    f.name = "PulseAudio";
    try {
        f.directory = std::make_shared<PulseAudioDeviceDirectory>(PulseContext::shared());
    } catch (const std::exception&) {
        // No sound server yet: the manager works without a directory and finds no devices.
    }
    f.makeEngine = []() -> std::shared_ptr<MicrophoneEngine> {
        return std::make_shared<PulseMicrophoneEngine>(PulseContext::shared());
    };
    f.makeCaptureSession = []() -> std::shared_ptr<MicrophoneCaptureSession> {
        return std::make_shared<PulseMicrophoneCaptureSession>(PulseContext::shared());
    };
    f.makeDeviceEvents = []() -> std::shared_ptr<AudioInputDeviceEvents> {
        try {
            return std::make_shared<PulseInputDeviceEvents>(PulseContext::shared());
        } catch (const std::exception&) {
            return nullptr;
        }
    };
    return f;
}
}  // namespace

const BackendRegistry<MicrophoneBackendFactory>& MicrophoneBackendRegistry::backends() {
    // PulseAudio is also what PipeWire desktops serve (pipewire-pulse).
    static const BackendRegistry<MicrophoneBackendFactory> registry({
        {"PulseAudio", nullptr, &pulseAudioBackends},
    });
    return registry;
}

}  // namespace doziv
