#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace doziv {

// Facts about the machine the recording runs on, for logs and metrics. Read by a platform back end
// (/proc/cpuinfo on Linux).
struct HostHardware {
    // The processor's name ("AMD Ryzen 7 5800X 8-Core Processor"), read once; never empty: the
    // machine architecture ("aarch64") when the system names no model.
    static const std::string& cpuModel();
    // The same from a given cpuinfo file.
    static std::string cpuModel(const std::filesystem::path& cpuInfo);

    // The model a cpuinfo text names, with runs of blanks collapsed; empty when it names none.
    static std::string cpuModelFromCpuInfo(std::string_view cpuInfo);
};

}  // namespace doziv
