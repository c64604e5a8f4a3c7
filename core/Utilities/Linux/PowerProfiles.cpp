#include "Utilities/Linux/PowerProfiles.h"

#include <systemd/sd-bus.h>

namespace doziv {

std::shared_ptr<PowerState> PowerState::system() {
    return std::make_shared<PowerProfiles>();
}

std::vector<PowerProfiles::Endpoint> PowerProfiles::defaultEndpoints() {
    return {
        {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
         "org.freedesktop.UPower.PowerProfiles"},
        {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"},
    };
}

PowerProfiles::PowerProfiles(Bus bus, std::vector<Endpoint> endpoints, std::chrono::milliseconds timeout)
    : bus_(bus), endpoints_(std::move(endpoints)), timeout_(timeout) {}

bool PowerProfiles::isLowPowerModeEnabled() {
    auto profile = activeProfile();
    return profile && isLowPowerProfile(*profile);
}

std::optional<std::string> PowerProfiles::activeProfile() const {
    // A connection per ask: asked at most every few seconds, and only when the pressure reading fails,
    // so nothing is worth keeping a connection (and its thread-safety rules) around for.
    sd_bus* bus = nullptr;
    int r = bus_ == Bus::system ? sd_bus_open_system(&bus) : sd_bus_open_user(&bus);
    if (r < 0) return std::nullopt;
    sd_bus_set_method_call_timeout(bus, static_cast<uint64_t>(timeout_.count()) * 1000);

    std::optional<std::string> result;
    for (const auto& endpoint : endpoints_) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        char* value = nullptr;
        r = sd_bus_get_property_string(bus, endpoint.service.c_str(), endpoint.objectPath.c_str(),
                                       endpoint.interface.c_str(), "ActiveProfile", &error, &value);
        sd_bus_error_free(&error);
        if (r >= 0 && value) {
            result = std::string(value);
            free(value);
            break;
        }
        free(value);
    }
    sd_bus_flush_close_unref(bus);
    return result;
}

}  // namespace doziv
