#pragma once
// The audio/video drift history of one recording session: the drift events raised and the
// corrections attempted, with running statistics and a JSON report written beside the take.
#include "Coordinator/DriftMonitor.h"
#include "Utilities/Json.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

// The corrections a drift event may ask for, each with its action-type text.
struct DriftCorrectionAction {
    enum class Kind { insertSilence, dropFrames, adjustTimestampEpoch, resynchronize, restartAudioPipeline };
    Kind kind = Kind::resynchronize;
    double duration = 0;  // insertSilence
    int64_t count = 0;    // dropFrames
    std::string actionType() const;
    friend bool operator==(const DriftCorrectionAction&, const DriftCorrectionAction&) = default;
};

struct DriftSample {
    DriftSample(double recordingTime, const DriftMonitor::DriftEvent& event);
    DriftSample(std::chrono::system_clock::time_point timestamp, double recordingTime, double videoTimestamp,
                double audioTimestamp, double driftSeconds, std::string severity, std::string sourceStream);
    std::chrono::system_clock::time_point timestamp;
    double recordingTime = 0;
    double videoTimestamp = 0;
    double audioTimestamp = 0;
    double driftSeconds = 0;
    std::string severity;  // "warning" or "critical"
    std::string sourceStream;
    Json toJson() const;
    static DriftSample fromJson(const Json& object);
};

class DriftMetricsReport {
public:
    struct CorrectionAction {
        std::chrono::system_clock::time_point timestamp;
        double recordingTime = 0;
        std::string actionType;
        double driftBefore = 0;
        bool success = false;
        Json toJson() const;
        static CorrectionAction fromJson(const Json& object);
    };

    DriftMetricsReport(std::string sessionId, std::chrono::system_clock::time_point recordingStartTime,
                       std::optional<std::chrono::system_clock::time_point> recordingEndTime,
                       double totalDuration, std::vector<DriftSample> samples,
                       std::vector<CorrectionAction> correctionActions);

    const std::string& sessionId() const { return sessionId_; }
    std::optional<std::chrono::system_clock::time_point> recordingEndTime() const {
        return recordingEndTime_;
    }
    double totalDuration() const { return totalDuration_; }
    const std::vector<DriftSample>& samples() const { return samples_; }
    const std::vector<CorrectionAction>& correctionActions() const { return correctionActions_; }
    int64_t warningCount() const { return warningCount_; }
    int64_t criticalCount() const { return criticalCount_; }
    double maxDrift() const { return maxDrift_; }
    double averageDrift() const { return averageDrift_; }

    Json toJson() const;  // throws JsonError for a number that is not finite
    static DriftMetricsReport fromJson(const Json& object);  // stored statistics taken as they are

private:
    DriftMetricsReport() = default;
    std::string sessionId_;
    std::chrono::system_clock::time_point recordingStartTime_;
    std::optional<std::chrono::system_clock::time_point> recordingEndTime_;
    double totalDuration_ = 0;
    std::vector<DriftSample> samples_;
    int64_t warningCount_ = 0, criticalCount_ = 0;
    double maxDrift_ = 0, averageDrift_ = 0;
    std::vector<CorrectionAction> correctionActions_;
};

class DriftMetricsStore {
public:
    struct Stats {
        int64_t warningCount = 0;
        int64_t criticalCount = 0;
        double maxDrift = 0;
    };

    // `sessionId` is a UUID text; a negative cap keeps nothing.
    DriftMetricsStore(std::string sessionId, std::filesystem::path outputDirectory,
                      int64_t maxSamplesInMemory);

    void recordDriftEvent(const DriftMonitor::DriftEvent& event, double recordingTime);
    void recordCorrectionAction(double recordingTime, const std::string& actionType, double driftBefore,
                                bool success);
    void finalize(double totalDuration);
    DriftMetricsReport generateReport(double totalDuration) const;
    // Writes "drift_metrics_<first 8 of the session id>.json" into the folder (atomically, replacing
    // an earlier report) and returns its path. Throws JsonError or the file system's error.
    std::filesystem::path saveReport(double totalDuration) const;
    Stats getCurrentStats() const;

private:
    mutable std::mutex samplesLock_;  // guards the two lists
    std::vector<DriftSample> samples_;
    std::vector<DriftMetricsReport::CorrectionAction> correctionActions_;
    const std::string sessionId_;
    const std::chrono::system_clock::time_point recordingStartTime_;
    std::optional<std::chrono::system_clock::time_point> recordingEndTime_;
    const std::filesystem::path outputDirectory_;
    const int64_t maxSamplesInMemory_;
};

// One drift check of the monitor, and the correction the matching callback chooses for its event.
struct DriftCheckResult {
    std::optional<DriftMonitor::DriftEvent> event;
    std::optional<DriftCorrectionAction> action;
};
using DriftCorrectionChooser =
    std::function<std::optional<DriftCorrectionAction>(const DriftMonitor::DriftEvent&)>;
DriftCheckResult checkAndCorrect(const DriftMonitor& monitor, double recordingTime,
                                 const DriftCorrectionChooser& onWarning,
                                 const DriftCorrectionChooser& onCritical);

}  // namespace doziv
