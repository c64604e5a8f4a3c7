#pragma once
#include "IPC/ErrorCode.h"
#include "IPC/IPCCommand.h"
#include "Utilities/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace doziv {

// The door of the command protocol: turns one line from a client into a command, or into the reason
// it cannot be one. Text from outside is never trusted: nesting is bounded (a deeply nested value
// would otherwise exhaust the stack of every recursive reader behind it) and a key given twice in one
// object is refused rather than silently resolved.
class IPCCommandReader {
public:
    // Enough for every record of the protocol; anything deeper is refused, not truncated.
    static constexpr int maximumDepth = 64;

    struct Failure {
        std::string error;  // "Invalid JSON string" or "Failed to parse command: …"
        ErrorCode code = ErrorCode::ipcParseError;
        // The command's request id whenever the text was readable far enough to hold one, so that a
        // client can match the refusal to its request.
        std::optional<std::string> requestId;
    };
    using Result = std::variant<IPCCommand, Failure>;

    static Result read(std::string_view text);

    // The action a command line names, when it reads as a command at all; "" otherwise.
    static std::string actionOf(std::string_view text);

    // Parses JSON text from outside with the same bounds. Throws JsonError for a syntax error, a value
    // nested deeper than maximumDepth or a key repeated in one object.
    static Json parseUntrusted(std::string_view text);
};

}  // namespace doziv
