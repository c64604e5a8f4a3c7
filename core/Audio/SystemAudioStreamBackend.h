#pragma once
// What system-audio capture needs of the machine: one stream of the sound that applications play
// (the monitor of an output), delivered as float PCM stamped with host time. The Linux one records
// the monitor of the default sink (Linux/PulseSystemAudioStream, chosen by SystemAudioBackendRegistry);
// tests use synthetic ones.
#include "Utilities/Error.h"
#include "Video/AudioBuffer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

class SystemAudioStreamBackend {
public:
    struct Options {
        std::optional<std::string> sinkName;  // none: follow the default output
        int sampleRate = 48000;
        int channelCount = 2;
        // Applications whose sound is left out (matched by application id, name or program).
        std::vector<std::string> excludedApplications;
    };
    // Called on the back end's own thread: hand the buffer off, do not block.
    using BufferHandler = std::function<void(AudioBuffer)>;
    // The stream ended on its own (its output went away, the server failed); called once, after which
    // no buffer follows.
    using StopHandler = std::function<void(const Error&)>;

    virtual ~SystemAudioStreamBackend() = default;
    virtual void start(const Options& options, BufferHandler onBuffer,
                       StopHandler onStop) = 0;  // throws Error
    virtual void stop() = 0;                     // idempotent; no handler runs after it returns
    // The source being recorded, e.g. "doziv_null.monitor"; empty when stopped.
    virtual std::string currentSourceName() const = 0;
};

}  // namespace doziv
