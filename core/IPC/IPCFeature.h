#pragma once
#include "IPC/IPCProtocolVersion.h"
#include "Utilities/Json.h"

#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// The named protocol versions. `current` (on IPCProtocolVersion) equals v1_2.
struct IPCProtocolVersions {
    static IPCProtocolVersion v1_0() { return IPCProtocolVersion{1, 0, 0}; }
    static IPCProtocolVersion v1_1() { return IPCProtocolVersion{1, 1, 0}; }
    static IPCProtocolVersion v1_2() { return IPCProtocolVersion{1, 2, 0}; }
};

// Optional capabilities of the protocol, each offered from a minimum version.
enum class IPCFeature {
    multiDisplay,
    structuredErrors,
    operationTimeout,
    cancelOperation,
    deviceHealthTracking,
    hotPlugEvents,
    segmentedRecording,
    driftMetrics,
    recoveryController,
    schemaValidation,
};

const std::array<IPCFeature, 10>& allIPCFeatures();
std::string_view name(IPCFeature feature);  // the case name, as JSON names it
IPCProtocolVersion minimumVersion(IPCFeature feature);

// "major.minor"
std::string shortVersionString(const IPCProtocolVersion& version);
// Reads "1.2.3": pieces split at dots (empty ones dropped), each a signed decimal number or skipped;
// none with fewer than two numbers; patch 0 when only two.
std::optional<IPCProtocolVersion> parseProtocolVersion(std::string_view text);
// Major, then minor, then patch.
std::strong_ordering operator<=>(const IPCProtocolVersion& a, const IPCProtocolVersion& b);
// Equal majors are compatible.
bool isCompatible(const IPCProtocolVersion& a, const IPCProtocolVersion& b);
bool supportsFeature(const IPCProtocolVersion& version, IPCFeature feature);

// JSON object {"major","minor","patch"}, all required integers; other keys ignored. Throws JsonError.
Json protocolVersionToJson(const IPCProtocolVersion& version);
IPCProtocolVersion protocolVersionFromJson(const Json& object);

}  // namespace doziv
