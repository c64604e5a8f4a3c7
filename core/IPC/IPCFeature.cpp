#include "IPC/IPCFeature.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>

namespace doziv {

namespace {
using F = IPCFeature;
constexpr std::array<F, 10> kFeatures{F::multiDisplay,       F::structuredErrors,     F::operationTimeout,
                                      F::cancelOperation,    F::deviceHealthTracking, F::hotPlugEvents,
                                      F::segmentedRecording, F::driftMetrics,         F::recoveryController,
                                      F::schemaValidation};

// One dot-separated piece: an optional sign, then decimal digits only. The version's fields are
// `int`, so a number outside that range does not read (like any other unreadable piece).
std::optional<int> readPiece(std::string_view piece) {
    std::string_view digits = piece;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

int readField(const Json& object, std::string_view key) {
    int64_t value = json::requiredInt(object, key, "version");
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        throw JsonError(fmt::format("version.{}: out of range", key));
    }
    return static_cast<int>(value);
}
}  // namespace

const std::array<IPCFeature, 10>& allIPCFeatures() {
    return kFeatures;
}

std::string_view name(IPCFeature feature) {
    switch (feature) {
        case F::multiDisplay:
            return "multiDisplay";
        case F::structuredErrors:
            return "structuredErrors";
        case F::operationTimeout:
            return "operationTimeout";
        case F::cancelOperation:
            return "cancelOperation";
        case F::deviceHealthTracking:
            return "deviceHealthTracking";
        case F::hotPlugEvents:
            return "hotPlugEvents";
        case F::segmentedRecording:
            return "segmentedRecording";
        case F::driftMetrics:
            return "driftMetrics";
        case F::recoveryController:
            return "recoveryController";
        case F::schemaValidation:
            return "schemaValidation";
    }
    return "multiDisplay";
}

IPCProtocolVersion minimumVersion(IPCFeature feature) {
    switch (feature) {
        case F::multiDisplay:
        case F::structuredErrors:
        case F::operationTimeout:
        case F::cancelOperation:
            return IPCProtocolVersions::v1_1();
        case F::deviceHealthTracking:
        case F::hotPlugEvents:
            return IPCProtocolVersions::v1_0();
        case F::segmentedRecording:
        case F::driftMetrics:
        case F::recoveryController:
        case F::schemaValidation:
            return IPCProtocolVersions::v1_2();
    }
    return IPCProtocolVersions::v1_2();
}

std::string shortVersionString(const IPCProtocolVersion& version) {
    return fmt::format("{}.{}", version.major, version.minor);
}

std::optional<IPCProtocolVersion> parseProtocolVersion(std::string_view text) {
    std::array<int, 3> numbers{};
    size_t count = 0;
    size_t start = 0;
    while (start <= text.size() && count < 3) {
        size_t dot = text.find('.', start);
        std::string_view piece =
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!piece.empty()) {
            if (auto number = readPiece(piece)) numbers[count++] = *number;
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (count < 2) return std::nullopt;
    return IPCProtocolVersion{numbers[0], numbers[1], count >= 3 ? numbers[2] : 0};
}

std::strong_ordering operator<=>(const IPCProtocolVersion& a, const IPCProtocolVersion& b) {
    if (auto order = a.major <=> b.major; order != 0) return order;
    if (auto order = a.minor <=> b.minor; order != 0) return order;
    return a.patch <=> b.patch;
}

bool isCompatible(const IPCProtocolVersion& a, const IPCProtocolVersion& b) {
    return a.major == b.major;
}

bool supportsFeature(const IPCProtocolVersion& version, IPCFeature feature) {
    return !(minimumVersion(feature) > version);
}

Json protocolVersionToJson(const IPCProtocolVersion& version) {
    return Json{{"major", version.major}, {"minor", version.minor}, {"patch", version.patch}};
}

IPCProtocolVersion protocolVersionFromJson(const Json& object) {
    json::requireObject(object, "version");
    return IPCProtocolVersion{readField(object, "major"), readField(object, "minor"),
                              readField(object, "patch")};
}

}  // namespace doziv
