#pragma once
// Health of one capture device (screen, camera, microphone), as the engine protocol reports it, and
// its JSON form for the models that store it.
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace doziv {

enum class DeviceHealthState { healthy, degraded, disconnected, recovering, failed, unknown };

inline std::string rawValue(DeviceHealthState state) {
    switch (state) {
        case DeviceHealthState::healthy:
            return "healthy";
        case DeviceHealthState::degraded:
            return "degraded";
        case DeviceHealthState::disconnected:
            return "disconnected";
        case DeviceHealthState::recovering:
            return "recovering";
        case DeviceHealthState::failed:
            return "failed";
        case DeviceHealthState::unknown:
            return "unknown";
    }
    return "unknown";
}

inline std::optional<DeviceHealthState> deviceHealthStateFromRawValue(std::string_view raw) {
    for (auto state :
         {DeviceHealthState::healthy, DeviceHealthState::degraded, DeviceHealthState::disconnected,
          DeviceHealthState::recovering, DeviceHealthState::failed, DeviceHealthState::unknown})
        if (rawValue(state) == raw) return state;
    return std::nullopt;
}

Json toJson(DeviceHealthState state);
DeviceHealthState deviceHealthStateFromJson(const Json& value);  // throws JsonError

}  // namespace doziv
