#include "Models/DeviceHealthState.h"

namespace doziv {

Json toJson(DeviceHealthState state) {
    return rawValue(state);
}

DeviceHealthState deviceHealthStateFromJson(const Json& value) {
    if (!value.is_string()) throw JsonError("healthState: expected a string");
    auto state = deviceHealthStateFromRawValue(value.get<std::string>());
    if (!state) throw JsonError("healthState: unknown value");
    return *state;
}

}  // namespace doziv
