#pragma once
#include <string>

namespace doziv {

// The command protocol version the library speaks.
struct IPCProtocolVersion {
    int major = 1;
    int minor = 2;
    int patch = 0;

    static IPCProtocolVersion current() { return IPCProtocolVersion{1, 2, 0}; }
    std::string versionString() const;  // "1.2.0"
    bool operator==(const IPCProtocolVersion&) const = default;
};

}  // namespace doziv
