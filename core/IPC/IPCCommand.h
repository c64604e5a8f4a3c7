#pragma once
#include "IPC/AnyCodable.h"

#include <optional>
#include <string>

namespace doziv {

// One command of the JSON command protocol (version-1 form).
struct IPCCommand {
    std::string action;
    std::optional<std::string> protocolVersion;  // carried, not interpreted
    std::optional<std::string> requestId;        // echoed and used as the operation's id
    std::optional<AnyCodableMap> params;         // an empty object is present, not absent
    std::optional<double> timeout;               // seconds; no default

    // "action" is a required string; each optional key may be missing or null; a present value of the
    // wrong type fails the whole command; unknown keys are ignored. Throws JsonError.
    static IPCCommand fromJson(const Json& object);
    // Optional fields only when present.
    Json toJson() const;
};

}  // namespace doziv
