#pragma once
#include "IPC/AnyCodable.h"
#include "IPC/IPCError.h"

#include <cstdint>
#include <optional>
#include <string>

namespace doziv {

// The version-2 response record: a failure carries a structured error object.
struct IPCResponseV2 {
    // The error as the response carries it. Its code is any integer, not checked against the catalogue.
    struct IPCErrorResponse {
        int64_t code = 0;
        std::string domain;
        std::string message;
        std::optional<std::string> details;
        bool recoverable = false;

        // Number and domain from the code; message, details and flag from the error itself.
        static IPCErrorResponse from(const IPCError& error);
        Json toJson() const;
        static IPCErrorResponse fromJson(const Json& object);  // throws JsonError
        bool operator==(const IPCErrorResponse&) const = default;
    };

    std::string protocolVersion;
    bool success = false;
    std::string action;
    std::optional<std::string> requestId;
    std::optional<AnyCodableMap> data;
    std::optional<IPCErrorResponse> error;
    json::SystemTime timestamp;

    // The current protocol version and the time of making; flag, data and error are stored as given,
    // with no check that they agree.
    IPCResponseV2(bool success, std::string action, std::optional<std::string> requestId = std::nullopt,
                  std::optional<AnyCodableMap> data = std::nullopt,
                  const std::optional<IPCError>& error = std::nullopt);

    static IPCResponseV2 makeSuccess(std::string action, std::optional<std::string> requestId = std::nullopt,
                                     std::optional<AnyCodableMap> data = std::nullopt);
    static IPCResponseV2 failure(std::string action, std::optional<std::string> requestId,
                                 const IPCError& error);
    // The error's message and recoverable flag are the code's own.
    static IPCResponseV2 failure(std::string action, std::optional<std::string> requestId, ErrorCode code,
                                 std::optional<std::string> details = std::nullopt);

    // The timestamp as seconds since 2001-01-01. Throws JsonError for a non-finite number in data.
    Json toJson() const;
    static IPCResponseV2 fromJson(const Json& object);  // throws JsonError

private:
    IPCResponseV2() = default;
};

}  // namespace doziv
