#pragma once
// What keeps a recording going, or stops it cleanly, when its surroundings fail: a source that loses
// its device, a display that goes away, low disk space, memory pressure, and a master writer that
// fails. Each report becomes a session event, a status line and, where nothing else helps, a stop
// request to the application. The recording coordinator owns one and wires the sources to it.
#include "Coordinator/RecordingEnvironment.h"
#include "Models/RecordingSessionState.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace doziv {

class RecordingCoordinator;

class ResilienceMonitors {
public:
    using DiskSpace = doziv::DiskSpace;
    enum class MemoryPressureLevel { warning, critical };
    static const char* memoryPressureLevelName(MemoryPressureLevel level) {
        return level == MemoryPressureLevel::warning ? "warning" : "critical";
    }
    static constexpr double memoryCheckIntervalSeconds = 5.0;
    static constexpr double memoryPressureMinSpacingSeconds = 10.0;
    static constexpr const char* lowDiskSpacePrefix = "Low disk space: ";

    // One writer-failure site: its name, log lines, whether it records the error text, its status
    // error prefix and the suffix of the stop line.
    struct WriterFailureSite {
        std::string name;
        std::vector<std::string> logLines;
        bool recordsError = false;
        std::string statusErrorPrefix;
        std::string stopSuffix;
    };

    explicit ResilienceMonitors(RecordingCoordinator& coordinator) : coordinator_(coordinator) {}
    ResilienceMonitors(const ResilienceMonitors&) = delete;
    ResilienceMonitors& operator=(const ResilienceMonitors&) = delete;

    // Per-take announcements and stop requests start afresh (each start).
    void resetForNewRecording();

    // MARK: Writer failure

    // "Description: … | Domain: … | Code: …" (plus the underlying error when there is one) for the log.
    static std::string formatFullError(std::exception_ptr error);
    // Checks the writer between samples (disk and memory ticks): a writer that failed while no sample
    // met it is still reported.
    void checkWriterHealth();
    // The first sample to meet a failed writer (writer queue): events, status, sources stopped, a stop
    // request once per take.
    void runWriterFailureShutdown(const WriterFailureSite& site, const std::string& description);
    void handleWriterFailureOnWriterQueue(const std::string& site,
                                          const std::optional<std::string>& diagnostics);
    static bool shouldRequestWriterFailureStop(RecordingSessionState state, bool alreadyRequested,
                                               bool enabled);
    void stopAllCaptureForWriterFailure();

    // MARK: Source loss and recovery

    void handleCameraDisconnected(const std::string& deviceId);
    void handleCameraReconnected(const std::string& deviceId);
    void handleCameraRecoveryFailed(const std::string& deviceId, int attempts);
    void handleMicrophoneDisconnected(const std::string& deviceId);
    void handleMicrophoneReconnected(const std::string& deviceId);
    void handleMicrophoneRecoveryFailed(const std::string& deviceId, int attempts);
    void handleDisplayDisconnected(const std::string& displayId);
    void handleDisplayReconfigured(const std::string& displayId);
    void handleScreenRecoveryFailed(std::exception_ptr error);
    // The screen stream could not re-apply its exclusions after a recovery: the pointer is captured
    // again and the application composes overlays itself. Runs to its end before recovery goes on.
    void clearOverlayExclusionStamps();
    // Installs the device-loss callbacks of the current sources (each start, after the microphone
    // manager is made).
    void setupSourceLossCallbacks();

    // MARK: Disk space

    void setupDiskSpaceMonitoring();
    // One low-space report of the monitor (main thread).
    void handleDiskSpaceWarning(DiskSpace::Level level, uint64_t availableBytes);
    std::optional<int64_t> estimatedMinutesRemaining(uint64_t availableBytes) const;
    static bool shouldAnnounceDiskWarning(DiskSpace::Level level, RecordingSessionState state,
                                          bool alreadyAnnounced);

    // MARK: Memory pressure

    // Starts the 5 s sampler for this session on the coordinator's one monitor (made at the first
    // session unless set before).
    void setupMemoryMonitoring();
    void stopMemoryMonitoring();
    // One reading (1 normal, 2 warning, 4 critical; nullopt: the reading failed).
    void checkSystemMemory(std::optional<int32_t> reading);
    void checkSystemMemory();  // reads the monitor now
    void handleMemoryPressure(MemoryPressureLevel level);

private:
    bool isLiveSession() const;
    void markSourceDegraded(const std::string& source, const std::string& line);
    void clearSourceDegraded(const std::string& source);
    void appendStatusLine(const std::string& line);  // no de-duplication: the list is a history
    void requestWriterFailureStop(const std::string& reason);

    RecordingCoordinator& coordinator_;
    bool deviceCallbacksInstalled = false;  // screen and camera: once, they live as long as we do

    std::mutex memoryMonitorLock;
    uint64_t memoryMonitorGeneration = 0;                             // under memoryMonitorLock
    std::optional<std::chrono::nanoseconds> lastMemoryPressureCheck;  // under memoryMonitorLock

    std::mutex diskWarningLock;
    std::set<int> announcedDiskWarningLevels;  // under diskWarningLock
    std::atomic<bool> hasRequestedDiskCriticalStop{false};

    std::mutex writerFailureStopLock;
    bool hasRequestedWriterFailureStop = false;  // under writerFailureStopLock
};

}  // namespace doziv
