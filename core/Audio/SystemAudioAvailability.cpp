#include "Audio/SystemAudioAvailability.h"

#include "Audio/SystemAudioCapture.h"
#include "Device/Linux/PulseContext.h"

namespace doziv {

bool SystemAudioAvailability::isSystemAudioCaptureAvailable() {
    return SystemAudioCapture::isAvailable();
}

std::optional<std::string> SystemAudioAvailability::soundServer() {
    try {
        auto context = PulseContext::shared();
        if (!context->isReady()) return std::nullopt;
        const auto info = context->serverInfo();
        if (info.serverName.empty()) return std::nullopt;
        return info.serverVersion.empty() ? info.serverName : info.serverName + " " + info.serverVersion;
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::string SystemAudioAvailability::unavailabilityMessage() {
    return unavailabilityMessage(soundServer());
}

std::string SystemAudioAvailability::unavailabilityMessage(const std::optional<std::string>& server) {
    // The microphone goes through the same server, so without one only the screen is recorded.
    return "System audio capture requires a PulseAudio or PipeWire sound server. " +
           (server ? "You are running " + *server + "." : std::string("No sound server is running.")) +
           " The screen will still be recorded.";
}

}  // namespace doziv
