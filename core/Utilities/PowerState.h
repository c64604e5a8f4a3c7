#pragma once
// Whether the machine runs in a low-power mode, which the recording coordinator treats as memory
// pressure when the pressure reading itself fails.
#include <atomic>
#include <memory>
#include <string_view>

namespace doziv {

class PowerState {
public:
    virtual ~PowerState() = default;
    // False whenever the state cannot be learned: no low-power mode is assumed without evidence.
    virtual bool isLowPowerModeEnabled() = 0;

    // The "power-saver" profile is the low-power mode; "balanced", "performance" and anything else are not.
    static bool isLowPowerProfile(std::string_view activeProfile) { return activeProfile == "power-saver"; }

    // power-profiles-daemon on the system bus (Linux/PowerProfiles); never low power without it.
    static std::shared_ptr<PowerState> system();
};

// A power state set by hand, for tests and hosts without a power service.
class ManualPowerState : public PowerState {
public:
    explicit ManualPowerState(bool lowPower = false) : lowPower_(lowPower) {}
    bool isLowPowerModeEnabled() override { return lowPower_.load(); }
    void setLowPowerModeEnabled(bool value) { lowPower_ = value; }

private:
    std::atomic<bool> lowPower_;
};

}  // namespace doziv
