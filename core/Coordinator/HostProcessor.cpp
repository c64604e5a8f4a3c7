#include "Coordinator/HostProcessor.h"

#include <sys/utsname.h>

#include <fstream>
#include <optional>

namespace doziv {

namespace {

std::string trimmed(const std::string& text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string machineName() {
    utsname name{};
    if (uname(&name) == 0 && name.machine[0] != '\0') return name.machine;
    return "unknown processor";
}

}  // namespace

std::string HostProcessor::modelName() {
    static const std::string cached = modelName("/proc/cpuinfo");
    return cached;
}

std::string HostProcessor::modelName(const std::filesystem::path& cpuinfo) {
    std::ifstream in(cpuinfo);
    std::optional<std::string> fallback;
    std::string line;
    while (std::getline(in, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        auto key = trimmed(line.substr(0, colon));
        auto value = trimmed(line.substr(colon + 1));
        if (value.empty()) continue;
        if (key == "model name") return value;
        if (!fallback && (key == "Hardware" || key == "Processor")) fallback = value;
    }
    return fallback ? *fallback : machineName();
}

}  // namespace doziv
