// The version-2 command and response records read from outside text.
#include "FuzzTarget.h"
#include "IPC/IPCCommandReader.h"
#include "IPC/IPCCommandV2.h"
#include "IPC/IPCResponseV2.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace doziv;
    Json value;
    try {
        value = IPCCommandReader::parseUntrusted(doziv::fuzz::text(data, size));
    } catch (const JsonError&) {
        return 0;
    }
    try {
        auto command = IPCCommandV2::fromJson(value);
        // What was read writes back and reads again as the same command.
        auto again = IPCCommandV2::fromJson(command.toJson());
        if (again.action != command.action || again.requestId != command.requestId) std::abort();
    } catch (const JsonError&) {
    }
    try {
        (void)IPCResponseV2::fromJson(value).toJson();
    } catch (const JsonError&) {
    }
    return 0;
}
