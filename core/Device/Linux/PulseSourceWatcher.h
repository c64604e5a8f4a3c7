#pragma once
// Microphone hot-plug from the sound server (PulseAudio, or PipeWire's Pulse server): source add and
// remove events of the shared connection, turned into notifications by comparing the input list with
// the last one, since a removed source can no longer be asked its name. Sink monitors are no inputs.
#include "Device/DevicePlatform.h"
#include "Utilities/SerialQueue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace doziv {

class PulseContext;

class PulseSourceWatcher {
public:
    using Handler = std::function<void(const HotplugNotification&)>;
    // Sources present now are remembered, not reported. Without a sound server it watches nothing.
    explicit PulseSourceWatcher(Handler handler);
    ~PulseSourceWatcher();
    PulseSourceWatcher(const PulseSourceWatcher&) = delete;
    PulseSourceWatcher& operator=(const PulseSourceWatcher&) = delete;
    bool isWatching() const { return handlerId_ != 0; }

    // Source name → description. Appeared sources first (connected), then vanished ones.
    static std::vector<HotplugNotification> differences(const std::map<std::string, std::string>& before,
                                                        const std::map<std::string, std::string>& after);

private:
    void refresh(bool report);
    Handler handler_;
    std::shared_ptr<PulseContext> pulse_;
    uint64_t handlerId_ = 0;
    std::map<std::string, std::string> sources_;  // on queue_
    SerialQueue queue_{"com.doziv.pulse-sources"};
};

}  // namespace doziv
