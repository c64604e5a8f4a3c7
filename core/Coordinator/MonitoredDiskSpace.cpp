#include "Coordinator/MonitoredDiskSpace.h"

#include "Utilities/Storage/DiskSpaceMonitor.h"

namespace doziv {

namespace {

DiskSpace::Level toLevel(DiskSpaceMonitor::SpaceWarningLevel level) {
    using Level = DiskSpace::Level;
    switch (level) {
        case DiskSpaceMonitor::SpaceWarningLevel::ok:
            return Level::ok;
        case DiskSpaceMonitor::SpaceWarningLevel::warning:
            return Level::warning;
        case DiskSpaceMonitor::SpaceWarningLevel::critical:
            return Level::critical;
        case DiskSpaceMonitor::SpaceWarningLevel::insufficient:
            return Level::insufficient;
    }
    return Level::insufficient;
}

}  // namespace

// MARK: - Free-space watch

std::shared_ptr<MonitoredDiskSpace> MonitoredDiskSpace::make() {
    return std::make_shared<MonitoredDiskSpace>(std::make_shared<DiskSpaceMonitor>(5, 2, 1));
}

MonitoredDiskSpace::MonitoredDiskSpace(std::shared_ptr<DiskSpaceMonitor> monitor)
    : monitor_(std::move(monitor)) {}

DiskSpace::Check MonitoredDiskSpace::canStartRecording(const std::optional<std::filesystem::path>& folder) {
    auto check = monitor_->canStartRecording(folder);
    return {check.canStart, toLevel(check.level), check.message};
}

void MonitoredDiskSpace::startMonitoring(std::chrono::seconds interval,
                                         const std::optional<std::filesystem::path>& folder) {
    monitor_->startMonitoring(static_cast<double>(interval.count()), folder);
}

void MonitoredDiskSpace::stopMonitoring() {
    monitor_->stopMonitoring();
}

DiskSpace::Check DiskSpace::evaluate(std::optional<uint64_t> availableBytes, double warningGB,
                                     double criticalGB, double minimumGB) {
    // The thresholds and texts are the monitor's; this only feeds it a known byte count.
    DiskSpaceMonitor monitor(
        warningGB, criticalGB, minimumGB, [availableBytes](const DiskSpaceMonitor::URL&) {
            std::optional<DiskSpaceMonitor::DiskSpaceInfo> info;
            if (availableBytes)
                info = DiskSpaceMonitor::DiskSpaceInfo::make(*availableBytes, *availableBytes);
            return info;
        });
    auto check = monitor.canStartRecording();
    return {check.canStart, toLevel(check.level), check.message};
}

DiskSpace::Level MonitoredDiskSpace::levelOf(DiskSpaceMonitor::SpaceWarningLevel level) {
    return toLevel(level);
}

}  // namespace doziv
