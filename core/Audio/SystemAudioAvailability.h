#pragma once
// Whether this session can capture system audio, and the sentence to show when it cannot.
#include <optional>
#include <string>

namespace doziv {

class SystemAudioAvailability {
public:
    static bool isSystemAudioCaptureAvailable();
    // The sound server answering in this session ("PulseAudio 16.1"), none when no server answers.
    static std::optional<std::string> soundServer();
    static std::string unavailabilityMessage();
    // The sentence for a given server answer (none: no server).
    static std::string unavailabilityMessage(const std::optional<std::string>& server);
};

}  // namespace doziv
