#include "Coordinator/HostProcessor.h"

#include "Utilities/HostHardware.h"

namespace doziv {

// One reader of /proc/cpuinfo serves the metrics record and this log.
std::string HostProcessor::modelName() {
    return HostHardware::cpuModel();
}

std::string HostProcessor::modelName(const std::filesystem::path& cpuinfo) {
    return HostHardware::cpuModel(cpuinfo);
}

}  // namespace doziv
