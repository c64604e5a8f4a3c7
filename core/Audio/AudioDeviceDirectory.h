#pragma once
// What the microphone needs to know about the machine's audio inputs: which exist, which is the
// default, how they are attached and how many channels they have.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

// Numeric device id; 0 is never a device.
using AudioDeviceID = uint32_t;

enum class AudioTransportType { builtIn, usb, bluetooth, bluetoothLE, virtualDevice, other };

struct AudioInputDeviceRecord {
    AudioDeviceID id = 0;
    std::string uid;   // stable text id; the capture device's unique id
    std::string name;  // human-readable
    double sampleRate = 0;
    std::vector<int> streamChannels;              // channels per input stream (one entry per buffer)
    std::optional<AudioTransportType> transport;  // none when it cannot be read
    bool isMonitor = false;                       // a sink's monitor (system audio), not a microphone
};

class AudioDeviceDirectory {
public:
    virtual ~AudioDeviceDirectory() = default;
    virtual std::vector<AudioInputDeviceRecord> inputDevices() = 0;
    virtual std::optional<std::string> defaultInputDeviceUID() = 0;
};

}  // namespace doziv
