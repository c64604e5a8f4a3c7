// Disk space and memory pressure while a session runs: low-space announcements and the critical stop
// request, and trimming the writer's frame queue when memory is tight.
#include "Coordinator/MonitoredDiskSpace.h"
#include "Coordinator/RecordingCoordinator.h"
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

void RecordingCoordinator::setupDiskSpaceMonitoring() {
    auto monitored = std::dynamic_pointer_cast<MonitoredDiskSpace>(diskSpaceMonitor);
    if (!monitored) return;
    std::weak_ptr<RecordingCoordinator> weak = weak_from_this();
    monitored->monitor()->setOnSpaceWarning(
        [weak](DiskSpaceMonitor::SpaceWarningLevel level, const DiskSpaceMonitor::DiskSpaceInfo& info) {
            if (auto self = weak.lock())
                self->handleDiskSpaceWarning(MonitoredDiskSpace::levelOf(level), info.availableBytes);
        });
}

// MARK: - Low-space reports

bool RecordingCoordinator::shouldAnnounceDiskWarning(DiskSpace::Level level, RecordingSessionState state,
                                                     bool alreadyAnnounced) {
    if (alreadyAnnounced || level == DiskSpace::Level::ok) return false;
    return isActive(state);
}

std::optional<int64_t> RecordingCoordinator::estimatedMinutesRemaining(uint64_t availableBytes) const {
    if (!currentConfiguration) return std::nullopt;
    const double bytesPerSecond = static_cast<double>(currentConfiguration->videoBitRate) * 0.125 + 16000.0;
    if (bytesPerSecond <= 0) return std::nullopt;
    // A tenth of the free space is held back.
    const double minutes = static_cast<double>(availableBytes) * 0.9 / bytesPerSecond / 60.0;
    return minutes < 0 ? 0 : static_cast<int64_t>(minutes);
}

void RecordingCoordinator::handleDiskSpaceWarning(DiskSpace::Level level, uint64_t availableBytes) {
    const double availableGB = static_cast<double>(availableBytes) / bytesPerGB;
    bool announce = false;
    {
        std::lock_guard guard(diskWarningLock);
        const int key = static_cast<int>(level);
        announce =
            shouldAnnounceDiskWarning(level, stateMachine.state(), announcedDiskWarningLevels.count(key) > 0);
        if (announce) announcedDiskWarningLevels.insert(key);
    }
    if (announce) {
        if (auto callback = onSessionEvent())
            callback(
                RecordingSessionEvent::DiskSpaceLow{availableGB, estimatedMinutesRemaining(availableBytes)});
    }
    // One current line: a report every 30 s would otherwise grow the list for as long as space is low.
    const std::string line = fmt::format("{}{:.1f} GB available", lowDiskSpacePrefix, availableGB);
    updateStatus([&](RecordingStatus& s) {
        std::erase_if(s.errors, [](const std::string& e) { return e.rfind(lowDiskSpacePrefix, 0) == 0; });
        s.errors.push_back(line);
    });

    if (level != DiskSpace::Level::critical && level != DiskSpace::Level::insufficient) {
        checkWriterHealth();
        return;
    }
    if (auto callback = onError())
        callback(std::make_exception_ptr(RecordingError(RecordingErrorCode::diskSpaceCritical)));
    const bool autoStop = defaults().isEnabledUnlessFalse("autoStopOnCriticalDisk");
    if (autoStop && isLiveSession() && !hasRequestedDiskCriticalStop.exchange(true)) {
        logWarning("Coordinator", "🛑 Critical disk space ({:.1f} GB) - requesting graceful auto-stop",
                   availableGB);
        sendEvent(RecordingSessionEvent::DiskSpaceCriticalStopRequested{availableGB});
    }
    // A full disk usually fails the writer first; report it even if no sample has met it yet.
    checkWriterHealth();
}

// MARK: - Memory pressure

void RecordingCoordinator::setupMemoryMonitoring() {
    std::shared_ptr<MemoryPressureMonitor> monitor;
    uint64_t generation = 0;
    {
        std::lock_guard guard(memoryMonitorLock);
        // One monitor for the coordinator's life; each session restarts its sampling.
        if (!environment_.memoryPressureMonitor)
            environment_.memoryPressureMonitor = MemoryPressureMonitor::system();
        if (!lastMemoryPressureCheck) lastMemoryPressureCheck = clock->now();
        generation = ++memoryMonitorGeneration;
        monitor = environment_.memoryPressureMonitor;
    }
    std::weak_ptr<RecordingCoordinator> weak = weak_from_this();
    monitor->startMonitoring(
        memoryCheckIntervalSeconds, [weak, generation](std::optional<MemoryPressureMonitor::Level> level) {
            auto self = weak.lock();
            if (!self) return;
            std::optional<int32_t> reading;
            if (level) reading = MemoryPressureMonitor::rawValue(*level);
            self->checkSystemMemory(reading);
            // The session is over: sampling ends until the next one starts it again.
            if (self->stateMachine.state() != RecordingSessionState::idle) return;
            std::lock_guard guard(self->memoryMonitorLock);
            if (self->memoryMonitorGeneration == generation && self->environment_.memoryPressureMonitor)
                self->environment_.memoryPressureMonitor->stopMonitoring();
        });
    logInfo("Coordinator", "✅ Memory pressure monitoring initialized");
}

void RecordingCoordinator::stopMemoryMonitoring() {
    std::shared_ptr<MemoryPressureMonitor> monitor;
    {
        std::lock_guard guard(memoryMonitorLock);
        ++memoryMonitorGeneration;
        monitor = environment_.memoryPressureMonitor;
    }
    if (monitor) monitor->stopMonitoring();
}

void RecordingCoordinator::checkSystemMemory() {
    std::shared_ptr<MemoryPressureMonitor> monitor;
    {
        std::lock_guard guard(memoryMonitorLock);
        monitor = environment_.memoryPressureMonitor;
    }
    std::optional<int32_t> reading;
    if (monitor) {
        if (auto level = monitor->currentLevel()) reading = MemoryPressureMonitor::rawValue(*level);
    }
    checkSystemMemory(reading);
}

void RecordingCoordinator::checkSystemMemory(std::optional<int32_t> reading) {
    if (!isLiveSession()) return;
    checkWriterHealth();
    if (!reading) {
        std::shared_ptr<PowerState> power;
        {
            std::lock_guard guard(memoryMonitorLock);
            if (!environment_.powerState) environment_.powerState = PowerState::system();
            power = environment_.powerState;
        }
        if (power && power->isLowPowerModeEnabled()) handleMemoryPressure(MemoryPressureLevel::warning);
        return;
    }
    if (*reading != 2 && *reading != 4) return;
    {
        std::lock_guard guard(memoryMonitorLock);
        const auto now = clock->now();
        if (lastMemoryPressureCheck && std::chrono::duration<double>(now - *lastMemoryPressureCheck).count() <
                                           memoryPressureMinSpacingSeconds)
            return;
        lastMemoryPressureCheck = now;
    }
    handleMemoryPressure(*reading == 2 ? MemoryPressureLevel::warning : MemoryPressureLevel::critical);
}

void RecordingCoordinator::handleMemoryPressure(MemoryPressureLevel level) {
    if (!isLiveSession()) {
        logInfo("Coordinator", "Memory pressure detected but not recording, ignoring");
        return;
    }
    logWarning("Coordinator", "⚠️ Memory pressure detected: {}", memoryPressureLevelName(level));
    size_t pending = 0;
    {
        std::lock_guard guard(frameQueueLock);
        pending = pendingFrames.size();
    }
    if (pending > 2) {
        int64_t removed = 0;
        {
            // The writer may have drained some in between: look again.
            std::lock_guard guard(frameQueueLock);
            if (pendingFrames.size() >= 3) {
                removed = static_cast<int64_t>(pendingFrames.size()) - 2;
                pendingFrames.erase(pendingFrames.begin(), pendingFrames.begin() + removed);
                droppedFrameCount += removed;
            }
        }
        if (removed > 0) {
            logWarning("Coordinator", "✅ Reduced frame queue from {} to 2 frames due to memory pressure",
                       pending);
            addStatusErrorOnce("Low memory pressure - reduced frame buffer (dropped " +
                               std::to_string(removed) + " frames)");
        }
    }
    if (level == MemoryPressureLevel::critical)
        sendEvent(RecordingSessionEvent::Warning{"Critical memory pressure detected - frame buffer reduced"});
}

}  // namespace doziv
