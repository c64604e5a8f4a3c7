#pragma once
#include "Models/FileSizeEstimator.h"
#include "Models/RecordingPreset.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace doziv {

class SerialQueue;

// Free space of the volume a recording goes to: levels before start, a repeating watch while
// recording, and preset estimates. "GB" is 2^30 bytes throughout.
class DiskSpaceMonitor {
public:
    struct DiskSpaceInfo {
        uint64_t totalBytes = 0;
        uint64_t availableBytes = 0;
        uint64_t usedBytes = 0;

        static DiskSpaceInfo make(uint64_t totalBytes, uint64_t availableBytes);
        double totalGB() const;
        double availableGB() const;
        double usedGB() const;
        double usagePercentage() const;
        std::string description() const;
    };

    enum class SpaceWarningLevel { ok, warning, critical, insufficient };
    static std::string description(SpaceWarningLevel level);

    struct PresetEstimate {
        RecordingPreset preset;
        FileSizeEstimator::FileSizeEstimate estimate;
        bool fits = false;
    };
    struct PresetSpaceComparison {
        std::vector<PresetEstimate> estimates;
        uint64_t availableSpace = 0;
        double duration = 0;

        std::vector<RecordingPreset> fittingPresets() const;
        std::vector<RecordingPreset> nonFittingPresets() const;
        std::optional<RecordingPreset> bestPreset() const;
        std::string summary() const;
    };

    struct StartCheck {
        bool canStart = false;
        SpaceWarningLevel level = SpaceWarningLevel::insufficient;
        std::string message;
    };
    struct RecordCheck {
        bool canRecord = false;
        std::optional<std::string> reason;
    };

    using URL = std::optional<std::filesystem::path>;
    using SpaceWarningHandler = std::function<void(SpaceWarningLevel, DiskSpaceInfo)>;
    // Reads the space of a volume; the default asks the file system (statvfs).
    using SpaceReader = std::function<std::optional<DiskSpaceInfo>(const URL&)>;
    // Starts a repeating timer whose handler runs on the monitoring queue; destroying the returned
    // object stops it. The default is a RepeatingTimer; tests drive ticks themselves.
    using TimerFactory = std::function<std::shared_ptr<void>(SerialQueue& queue, double intervalSeconds,
                                                             std::function<void()> handler)>;

    DiskSpaceMonitor(double warningThresholdGB, double criticalThresholdGB, double minimumRequiredGB,
                     SpaceReader reader = nullptr, TimerFactory timerFactory = nullptr);
    ~DiskSpaceMonitor();

    double warningThresholdGB() const;
    double criticalThresholdGB() const;
    double minimumRequiredGB() const;
    SpaceWarningHandler onSpaceWarning() const;
    void setOnSpaceWarning(SpaceWarningHandler handler);

    std::optional<DiskSpaceInfo> checkSpace(const URL& url = std::nullopt) const;
    StartCheck canStartRecording(const URL& url = std::nullopt) const;
    SpaceWarningLevel evaluateSpaceLevel(const DiskSpaceInfo& info) const;
    void startMonitoring(double interval, const URL& outputURL);
    void startMonitoring(const RecordingPreset& preset, double interval, const URL& outputURL,
                         std::function<void(const std::string&)> onInsufficientSpace);
    void stopMonitoring();

    std::optional<double> estimateRecordingCapacity(double videoBitrateMbps, double audioBitratekbps,
                                                    const URL& url = std::nullopt) const;
    RecordCheck canRecord(const RecordingPreset& preset, double estimatedDuration,
                          const URL& url = std::nullopt, double safetyMargin = 0.1) const;
    std::optional<double> maximumRecordingDuration(const RecordingPreset& preset,
                                                   const URL& url = std::nullopt,
                                                   double safetyMargin = 0.1) const;
    std::optional<RecordingPreset> recommendedPreset(double duration, const URL& url,
                                                     const std::vector<RecordingPreset>& presets,
                                                     double safetyMargin = 0.1) const;
    std::vector<RecordingPreset> availablePresets(double duration, const URL& url,
                                                  const std::vector<RecordingPreset>& presets,
                                                  double safetyMargin = 0.1) const;
    std::unordered_map<RecordingPreset, double> estimateDurations(const std::vector<RecordingPreset>& presets,
                                                                  const URL& url = std::nullopt,
                                                                  double safetyMargin = 0.1) const;
    std::optional<PresetSpaceComparison> comparePresets(const std::vector<RecordingPreset>& presets,
                                                        double duration, const URL& url = std::nullopt) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace doziv
