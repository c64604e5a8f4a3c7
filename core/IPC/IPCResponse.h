#pragma once
#include "IPC/AnyCodable.h"
#include "Utilities/Json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace doziv {

// The command protocol's response record.
struct IPCResponse {
    std::string protocolVersion;
    bool success = false;
    std::string action;
    std::optional<std::string> requestId;
    std::optional<AnyCodableMap> data;
    std::optional<std::string> error;
    std::optional<int64_t> errorCode;
    std::optional<std::string> errorDomain;
    std::optional<bool> errorRecoverable;

    Json toJson() const;
    // Compact, fields in declaration order, absent optionals left out.
    std::string encoded() const;
    static IPCResponse fromJson(const Json& object);  // throws JsonError
    bool operator==(const IPCResponse&) const = default;
};

}  // namespace doziv
