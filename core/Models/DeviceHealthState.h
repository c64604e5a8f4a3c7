#pragma once
// The device health enumeration lives with the device records; this adds its JSON form for the
// models that store it.
#include "Device/DeviceHealthState.h"
#include "Utilities/Json.h"

namespace doziv {

Json toJson(DeviceHealthState state);
DeviceHealthState deviceHealthStateFromJson(const Json& value);  // throws JsonError

}  // namespace doziv
