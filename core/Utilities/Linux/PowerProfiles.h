#pragma once
// Low-power mode from power-profiles-daemon: its "ActiveProfile" property read over D-Bus (sd-bus) at
// each ask. The daemon answers under its current name and, on older releases, only under the
// "net.hadess" one; endpoints are tried in order and the first answer counts.
#include "Utilities/PowerState.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

class PowerProfiles : public PowerState {
public:
    enum class Bus { system, session };
    struct Endpoint {
        std::string service;
        std::string objectPath;
        std::string interface;
    };
    static std::vector<Endpoint> defaultEndpoints();

    explicit PowerProfiles(Bus bus = Bus::system, std::vector<Endpoint> endpoints = defaultEndpoints(),
                           std::chrono::milliseconds timeout = std::chrono::milliseconds(500));

    bool isLowPowerModeEnabled() override;
    // The daemon's active profile, or nullopt without a bus or a daemon.
    std::optional<std::string> activeProfile() const;

private:
    Bus bus_;
    std::vector<Endpoint> endpoints_;
    std::chrono::milliseconds timeout_;
};

}  // namespace doziv
