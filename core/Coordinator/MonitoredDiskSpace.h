#pragma once
#include "Coordinator/RecordingEnvironment.h"
#include "Utilities/Storage/DiskSpaceMonitor.h"

#include <memory>

namespace doziv {

// The free-space watch over DiskSpaceMonitor; its low-space reports reach the coordinator once the
// coordinator has subscribed to monitor().
class MonitoredDiskSpace : public DiskSpace {
public:
    // 5, 2 and 1 GB of the output's volume, read with statvfs on a repeating timer.
    static std::shared_ptr<MonitoredDiskSpace> make();
    explicit MonitoredDiskSpace(std::shared_ptr<DiskSpaceMonitor> monitor);
    Check canStartRecording(const std::optional<std::filesystem::path>& folder) override;
    void startMonitoring(std::chrono::seconds interval,
                         const std::optional<std::filesystem::path>& folder) override;
    void stopMonitoring() override;
    const std::shared_ptr<DiskSpaceMonitor>& monitor() const { return monitor_; }
    static Level levelOf(DiskSpaceMonitor::SpaceWarningLevel level);

private:
    std::shared_ptr<DiskSpaceMonitor> monitor_;
};

}  // namespace doziv
