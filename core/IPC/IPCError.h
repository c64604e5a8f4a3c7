#pragma once
#include "IPC/ErrorCode.h"
#include "Utilities/Error.h"
#include "Utilities/Json.h"

#include <optional>
#include <string>

namespace doziv {

// One protocol error as a value (version-2 records); it can also be thrown. Fixed once made.
class IPCError : public Error {
public:
    using Time = json::SystemTime;

    // Message and recoverable flag are the code's own.
    explicit IPCError(ErrorCode code, std::optional<std::string> details = std::nullopt);
    // Without a recoverable flag the code's own is used.
    IPCError(ErrorCode code, std::string message, std::optional<std::string> details,
             std::optional<bool> recoverable = std::nullopt);

    ErrorCode code() const { return code_; }
    const std::string& message() const { return message_; }
    const std::optional<std::string>& details() const { return details_; }
    bool recoverable() const { return recoverable_; }
    Time timestamp() const { return timestamp_; }

    // "message: details", or the message alone.
    std::string localizedDescription() const;
    std::string description() const override { return localizedDescription(); }
    int64_t errorCode() const { return rawValue(code_); }

    // The timestamp is written as seconds since 2001-01-01, the writer's default date form.
    Json toJson() const;
    // Every required key (timestamp included) must be there with its type; the code must be in the
    // catalogue. Throws JsonError.
    static IPCError fromJson(const Json& object);

private:
    IPCError(ErrorCode code, std::string message, std::optional<std::string> details, bool recoverable,
             Time timestamp);

    ErrorCode code_;
    std::string message_;
    std::optional<std::string> details_;
    bool recoverable_;
    Time timestamp_;
};

}  // namespace doziv
