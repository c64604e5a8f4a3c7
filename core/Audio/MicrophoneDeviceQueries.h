#pragma once
// Device lookups and the voice-processing eligibility rules. Queries never throw: a failed query
// gives no value, false or 0 and the caller turns that into a reason text.
#include "Audio/AudioDeviceDirectory.h"

#include <optional>
#include <string>

namespace doziv {

struct VoiceProcessingVerdict {
    bool eligible = false;  // `acceptable` for the bus-format verdict
    std::optional<std::string> reason;
    friend bool operator==(const VoiceProcessingVerdict&, const VoiceProcessingVerdict&) = default;
};

class MicrophoneDeviceQueries {
public:
    explicit MicrophoneDeviceQueries(std::shared_ptr<AudioDeviceDirectory> directory);

    std::optional<AudioDeviceID> audioDeviceID(const std::string& uid) const;
    std::optional<std::string> deviceUID(AudioDeviceID id) const;
    std::optional<AudioDeviceID> defaultInputDeviceID() const;
    int inputChannelCount(AudioDeviceID id) const;
    VoiceProcessingVerdict voiceProcessingEligibility(AudioDeviceID id) const;

    // The rules themselves, on plain values.
    static VoiceProcessingVerdict eligibility(std::optional<AudioTransportType> transport, int inputChannels);
    static VoiceProcessingVerdict busFormatVerdict(int busChannels, double busSampleRate,
                                                   int deviceInputChannels);

private:
    std::optional<AudioInputDeviceRecord> record(AudioDeviceID id) const;
    std::shared_ptr<AudioDeviceDirectory> directory_;
};

}  // namespace doziv
