#pragma once
#include "IPC/ErrorCode.h"
#include "IPC/IPCCommand.h"

#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// The rules a command's parameters must meet before the handler acts on them: the JSON kind of every
// key an action reads, sane ranges for sizes, rates and ids, keys an action does not know, and an
// output path that can only mean one file. Actions that declare no parameters accept any.
class IPCParameterRules {
public:
    struct Violation {
        ErrorCode code = ErrorCode::invalidParameter;
        std::string field;    // the parameter at fault ("width", "region", "protocolVersion")
        std::string message;  // the answer's error text; names the field
    };

    // The first problem of the command, or nullopt when it may run.
    static std::optional<Violation> check(const IPCCommand& command);

    // The output path rules alone: an absolute path without "..", NUL or over-long names that does not
    // already name a folder or a device, on a writable file system.
    static std::optional<Violation> checkOutputPath(std::string_view path);

    // Size limits of a master: what an H.264 encoder and a sane screen take.
    static constexpr int64_t minimumWidth = 320, maximumWidth = 7680;
    static constexpr int64_t minimumHeight = 240, maximumHeight = 4320;
    static constexpr int64_t minimumFrameRate = 1, maximumFrameRate = 120;
    static constexpr int64_t minimumVideoBitRate = 100'000, maximumVideoBitRate = 100'000'000;
    static constexpr int64_t minimumAudioBitRate = 32'000, maximumAudioBitRate = 320'000;
};

}  // namespace doziv
