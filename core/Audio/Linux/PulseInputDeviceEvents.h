#pragma once
// Audio inputs coming and going, from the sound server's source events (sink monitors left out).
#include "Audio/AudioInterruptionHandler.h"
#include "Device/Linux/PulseContext.h"

#include <memory>
#include <set>

namespace doziv {

class PulseInputDeviceEvents : public AudioInputDeviceEvents {
public:
    explicit PulseInputDeviceEvents(std::shared_ptr<PulseContext> context);
    uint64_t observe(std::function<void(Change)> handler) override;
    void stopObserving(uint64_t token) override;

private:
    std::shared_ptr<PulseContext> context_;
    std::set<uint32_t> inputs_;
};

}  // namespace doziv
