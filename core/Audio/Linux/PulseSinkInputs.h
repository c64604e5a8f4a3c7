#pragma once
// The sound server's playback streams (sink inputs): which application plays into which output, and
// which of them a system-audio recording that leaves applications out must record.
#include "Device/Linux/PulseContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace doziv {

struct PulseSinkInput {
    uint32_t index = PA_INVALID_INDEX;
    uint32_t sink = PA_INVALID_INDEX;
    std::string applicationName;  // application.name
    std::string applicationId;    // application.id
    std::string processBinary;    // application.process.binary
    int64_t processId = -1;       // application.process.id; -1 when the client did not say
};

class PulseSinkInputs {
public:
    // Every sink input the server knows now.
    static std::vector<PulseSinkInput> list(PulseContext& context);
    // Whether the input is left out: it belongs to this process, or one of its names (application
    // id, application name, process binary) equals an excluded identifier exactly.
    static bool isLeftOut(const PulseSinkInput& input, const std::vector<std::string>& excluded,
                          int64_t ownProcessId);
};

}  // namespace doziv
