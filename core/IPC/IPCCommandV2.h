#pragma once
#include "IPC/AnyCodable.h"

#include <optional>
#include <string>

namespace doziv {

// The version-2 command record: the version-1 fields with the sender's protocol version first.
struct IPCCommandV2 {
    std::optional<std::string> protocolVersion;
    std::string action;
    std::optional<std::string> requestId;
    std::optional<AnyCodableMap> params;
    std::optional<double> timeout;  // seconds

    // Without a protocol version the current one is filled in; the other optionals stay absent.
    static IPCCommandV2 make(std::string action, std::optional<std::string> protocolVersion = std::nullopt,
                             std::optional<std::string> requestId = std::nullopt,
                             std::optional<AnyCodableMap> params = std::nullopt,
                             std::optional<double> timeout = std::nullopt);

    // Read as the version-1 command is; a missing protocol version stays absent. Throws JsonError.
    static IPCCommandV2 fromJson(const Json& object);
    Json toJson() const;  // throws JsonError for a non-finite number in params
};

}  // namespace doziv
