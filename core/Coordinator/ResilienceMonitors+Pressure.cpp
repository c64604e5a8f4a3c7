// Disk space and memory pressure while a session runs: low-space announcements and the critical stop
// request, and trimming the writer's frame queue when memory is tight.
#include "Coordinator/MonitoredDiskSpace.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Coordinator/ResilienceMonitors.h"
#include "Utilities/Log.h"
#include "Utilities/MemoryPressureMonitor.h"
#include "Utilities/PowerState.h"
#include "Utilities/Storage/DiskSpaceMonitor.h"
#include "Utilities/UserDefaults.h"

#include <algorithm>

namespace doziv {

namespace {

constexpr double bytesPerGB = 1073741824.0;  // 2^30

}  // namespace

void ResilienceMonitors::setupDiskSpaceMonitoring() {
    auto monitored = std::dynamic_pointer_cast<MonitoredDiskSpace>(coordinator_.diskSpaceMonitor);
    if (!monitored) return;
    std::weak_ptr<RecordingCoordinator> weak = coordinator_.weak_from_this();
    monitored->monitor()->setOnSpaceWarning(
        [weak](DiskSpaceMonitor::SpaceWarningLevel level, const DiskSpaceMonitor::DiskSpaceInfo& info) {
            if (auto self = weak.lock())
                self->resilience().handleDiskSpaceWarning(MonitoredDiskSpace::levelOf(level),
                                                          info.availableBytes);
        });
}

// MARK: - Low-space reports

bool ResilienceMonitors::shouldAnnounceDiskWarning(DiskSpace::Level level, RecordingSessionState state,
                                                   bool alreadyAnnounced) {
    if (alreadyAnnounced || level == DiskSpace::Level::ok) return false;
    return isActive(state);
}

std::optional<int64_t> ResilienceMonitors::estimatedMinutesRemaining(uint64_t availableBytes) const {
    if (!coordinator_.session_.configuration) return std::nullopt;
    const double bytesPerSecond =
        static_cast<double>(coordinator_.session_.configuration->videoBitRate) * 0.125 + 16000.0;
    if (bytesPerSecond <= 0) return std::nullopt;
    // A tenth of the free space is held back.
    const double minutes = static_cast<double>(availableBytes) * 0.9 / bytesPerSecond / 60.0;
    return minutes < 0 ? 0 : static_cast<int64_t>(minutes);
}

void ResilienceMonitors::handleDiskSpaceWarning(DiskSpace::Level level, uint64_t availableBytes) {
    const double availableGB = static_cast<double>(availableBytes) / bytesPerGB;
    bool announce = false;
    {
        std::lock_guard guard(diskWarningLock);
        const int key = static_cast<int>(level);
        announce = shouldAnnounceDiskWarning(level, coordinator_.stateMachine.state(),
                                             announcedDiskWarningLevels.count(key) > 0);
        if (announce) announcedDiskWarningLevels.insert(key);
    }
    if (announce) {
        if (auto callback = coordinator_.onSessionEvent())
            callback(
                RecordingSessionEvent::DiskSpaceLow{availableGB, estimatedMinutesRemaining(availableBytes)});
    }
    // One current line: a report every 30 s would otherwise grow the list for as long as space is low.
    const std::string line = fmt::format("{}{:.1f} GB available", lowDiskSpacePrefix, availableGB);
    coordinator_.updateStatus([&](RecordingStatus& s) {
        std::erase_if(s.errors, [](const std::string& e) { return e.rfind(lowDiskSpacePrefix, 0) == 0; });
        s.errors.push_back(line);
    });

    if (level != DiskSpace::Level::critical && level != DiskSpace::Level::insufficient) {
        checkWriterHealth();
        return;
    }
    if (auto callback = coordinator_.onError())
        callback(std::make_exception_ptr(RecordingError(RecordingErrorCode::diskSpaceCritical)));
    const bool autoStop = coordinator_.defaults().isEnabledUnlessFalse("autoStopOnCriticalDisk");
    if (autoStop && isLiveSession() && !hasRequestedDiskCriticalStop.exchange(true)) {
        logWarning("Coordinator", "🛑 Critical disk space ({:.1f} GB) - requesting graceful auto-stop",
                   availableGB);
        coordinator_.sendEvent(RecordingSessionEvent::DiskSpaceCriticalStopRequested{availableGB});
    }
    // A full disk usually fails the writer first; report it even if no sample has met it yet.
    checkWriterHealth();
}

// MARK: - Memory pressure

void ResilienceMonitors::setupMemoryMonitoring() {
    std::shared_ptr<MemoryPressureMonitor> monitor;
    uint64_t generation = 0;
    {
        std::lock_guard guard(memoryMonitorLock);
        // One monitor for the coordinator's life; each session restarts its sampling.
        if (!coordinator_.environment_.memoryPressureMonitor)
            coordinator_.environment_.memoryPressureMonitor = MemoryPressureMonitor::system();
        if (!lastMemoryPressureCheck) lastMemoryPressureCheck = coordinator_.clock->now();
        generation = ++memoryMonitorGeneration;
        monitor = coordinator_.environment_.memoryPressureMonitor;
    }
    std::weak_ptr<RecordingCoordinator> weak = coordinator_.weak_from_this();
    monitor->startMonitoring(memoryCheckIntervalSeconds,
                             [weak, generation](std::optional<MemoryPressureMonitor::Level> level) {
                                 auto self = weak.lock();
                                 if (!self) return;
                                 std::optional<int32_t> reading;
                                 if (level) reading = MemoryPressureMonitor::rawValue(*level);
                                 self->resilience().checkSystemMemory(reading);
                                 // The session is over: sampling ends until the next one starts it again.
                                 if (self->stateMachine.state() != RecordingSessionState::idle) return;
                                 std::lock_guard guard(self->resilience().memoryMonitorLock);
                                 if (self->resilience().memoryMonitorGeneration == generation &&
                                     self->environment_.memoryPressureMonitor)
                                     self->environment_.memoryPressureMonitor->stopMonitoring();
                             });
    logInfo("Coordinator", "✅ Memory pressure monitoring initialized");
}

void ResilienceMonitors::stopMemoryMonitoring() {
    std::shared_ptr<MemoryPressureMonitor> monitor;
    {
        std::lock_guard guard(memoryMonitorLock);
        ++memoryMonitorGeneration;
        monitor = coordinator_.environment_.memoryPressureMonitor;
    }
    if (monitor) monitor->stopMonitoring();
}

void ResilienceMonitors::checkSystemMemory() {
    std::shared_ptr<MemoryPressureMonitor> monitor;
    {
        std::lock_guard guard(memoryMonitorLock);
        monitor = coordinator_.environment_.memoryPressureMonitor;
    }
    std::optional<int32_t> reading;
    if (monitor) {
        if (auto level = monitor->currentLevel()) reading = MemoryPressureMonitor::rawValue(*level);
    }
    checkSystemMemory(reading);
}

void ResilienceMonitors::checkSystemMemory(std::optional<int32_t> reading) {
    if (!isLiveSession()) return;
    checkWriterHealth();
    if (!reading) {
        std::shared_ptr<PowerState> power;
        {
            std::lock_guard guard(memoryMonitorLock);
            if (!coordinator_.environment_.powerState)
                coordinator_.environment_.powerState = PowerState::system();
            power = coordinator_.environment_.powerState;
        }
        if (power && power->isLowPowerModeEnabled()) handleMemoryPressure(MemoryPressureLevel::warning);
        return;
    }
    if (*reading != 2 && *reading != 4) return;
    {
        std::lock_guard guard(memoryMonitorLock);
        const auto now = coordinator_.clock->now();
        if (lastMemoryPressureCheck && std::chrono::duration<double>(now - *lastMemoryPressureCheck).count() <
                                           memoryPressureMinSpacingSeconds)
            return;
        lastMemoryPressureCheck = now;
    }
    handleMemoryPressure(*reading == 2 ? MemoryPressureLevel::warning : MemoryPressureLevel::critical);
}

void ResilienceMonitors::handleMemoryPressure(MemoryPressureLevel level) {
    if (!isLiveSession()) {
        logInfo("Coordinator", "Memory pressure detected but not recording, ignoring");
        return;
    }
    logWarning("Coordinator", "⚠️ Memory pressure detected: {}", memoryPressureLevelName(level));
    const size_t pending = coordinator_.pipeline().pendingFrameCount();
    if (pending > 2) {
        // The writer may have drained some in between: the trim looks again.
        const int64_t removed = coordinator_.pipeline().trimPendingFrames(2);
        if (removed > 0) {
            logWarning("Coordinator", "✅ Reduced frame queue from {} to 2 frames due to memory pressure",
                       pending);
            coordinator_.addStatusErrorOnce("Low memory pressure - reduced frame buffer (dropped " +
                                            std::to_string(removed) + " frames)");
        }
    }
    if (level == MemoryPressureLevel::critical)
        coordinator_.sendEvent(
            RecordingSessionEvent::Warning{"Critical memory pressure detected - frame buffer reduced"});
}

}  // namespace doziv
