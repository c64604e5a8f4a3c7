#include "Utilities/HostHardware.h"

#include <sys/utsname.h>

#include <array>
#include <fstream>
#include <sstream>

namespace doziv {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string collapsedBlanks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        const bool blank = c == ' ' || c == '\t';
        if (blank && (result.empty() || result.back() == ' ')) continue;
        result.push_back(blank ? ' ' : c);
    }
    return result;
}

std::string machineName() {
    struct utsname name {};
    if (::uname(&name) == 0 && name.machine[0] != '\0') return name.machine;
    return "unknown processor";
}

}  // namespace

std::string HostHardware::cpuModelFromCpuInfo(std::string_view cpuInfo) {
    // x86 names the model in "model name"; ARM boards in "Hardware" or "Processor" (older kernels),
    // some only in "Model"; MIPS in "cpu model". The first line in this order of preference wins.
    constexpr std::array<std::array<std::string_view, 2>, 4> keys = {
        {{"model name", ""}, {"Hardware", "Processor"}, {"Model", ""}, {"cpu model", ""}}};
    std::array<std::string, keys.size()> found;
    size_t start = 0;
    while (start < cpuInfo.size()) {
        auto end = cpuInfo.find('\n', start);
        if (end == std::string_view::npos) end = cpuInfo.size();
        const auto line = cpuInfo.substr(start, end - start);
        start = end + 1;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const auto key = trimmed(line.substr(0, colon));
        const auto value = trimmed(line.substr(colon + 1));
        if (key.empty() || value.empty()) continue;
        for (size_t rank = 0; rank < keys.size(); ++rank) {
            if ((key == keys[rank][0] || key == keys[rank][1]) && found[rank].empty())
                found[rank] = collapsedBlanks(value);
        }
    }
    for (auto& model : found)
        if (!model.empty()) return model;
    return {};
}

std::string HostHardware::cpuModel(const std::filesystem::path& cpuInfo) {
    std::ifstream file(cpuInfo);
    if (file) {
        std::stringstream text;
        text << file.rdbuf();
        if (auto model = cpuModelFromCpuInfo(text.str()); !model.empty()) return model;
    }
    return machineName();
}

const std::string& HostHardware::cpuModel() {
    static const std::string model = cpuModel("/proc/cpuinfo");
    return model;
}

}  // namespace doziv
