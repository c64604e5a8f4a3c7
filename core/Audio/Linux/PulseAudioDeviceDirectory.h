#pragma once
#include "Audio/AudioDeviceDirectory.h"
#include "Device/Linux/PulseContext.h"

namespace doziv {

// Sound-server sources as input devices. Ids are the server's source index plus one, so that 0 stays
// "no device".
class PulseAudioDeviceDirectory : public AudioDeviceDirectory {
public:
    explicit PulseAudioDeviceDirectory(std::shared_ptr<PulseContext> context);
    std::vector<AudioInputDeviceRecord> inputDevices() override;
    std::optional<std::string> defaultInputDeviceUID() override;

    // How a source is attached, from its properties; none when nothing says.
    static std::optional<AudioTransportType> transportOf(const PulseContext::SourceInfo& source);
    static AudioInputDeviceRecord recordOf(const PulseContext::SourceInfo& source);

private:
    std::shared_ptr<PulseContext> context_;
};

}  // namespace doziv
