#pragma once
#include <filesystem>
#include <string>

namespace doziv {

// The processor this process runs on, as the session metrics log names it.
class HostProcessor {
public:
    // The first "model name" of /proc/cpuinfo (x86), else its "Hardware" or "Processor" line (ARM
    // boards), else the machine name uname reports; never empty.
    static std::string modelName();
    // The same lookup over a given cpuinfo text file (tests).
    static std::string modelName(const std::filesystem::path& cpuinfo);
};

}  // namespace doziv
