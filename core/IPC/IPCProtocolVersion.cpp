#include "IPC/IPCProtocolVersion.h"

#include <fmt/format.h>

namespace doziv {

std::string IPCProtocolVersion::versionString() const {
    return fmt::format("{}.{}.{}", major, minor, patch);
}

}  // namespace doziv
