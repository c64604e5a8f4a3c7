#pragma once
// Measures one recording's drift: frames and audio samples delivered against what the frame and
// sample rates predict for the elapsed wall-clock time, and the latest video time against the latest
// audio time. A graded report is issued at most once per interval, driven by incoming media.
#include "Utilities/Clock.h"
#include "Utilities/Json.h"
#include "Utilities/MediaTime.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

class DriftDetector {
public:
    struct Configuration {
        int64_t frameRate = 0;
        int64_t audioSampleRate = 0;
        int64_t audioChannels = 0;            // carried; takes part in no computation
        double reportIntervalSeconds = 0;     // least elapsed time between two reports
        double warningThresholdPercent = 0;   // carried; the grading uses fixed limits
        double criticalThresholdPercent = 0;  // carried; the grading uses fixed limits
    };

    enum class DriftSeverity { normal, warning, critical };
    static std::string rawValue(DriftSeverity severity);
    static std::optional<DriftSeverity> fromRawValue(const std::string& raw);

    class DriftReport {
    public:
        DriftReport(double timestampSeconds, int64_t expectedVideoFrames, int64_t actualVideoFrames,
                    int64_t expectedAudioSamples, int64_t actualAudioSamples, double avDriftMilliseconds);
        double timestampSeconds() const { return timestampSeconds_; }
        int64_t expectedVideoFrames() const { return expectedVideoFrames_; }
        int64_t actualVideoFrames() const { return actualVideoFrames_; }
        int64_t videoFrameDrift() const { return videoFrameDrift_; }
        double videoFrameDriftPercent() const { return videoFrameDriftPercent_; }
        int64_t expectedAudioSamples() const { return expectedAudioSamples_; }
        int64_t actualAudioSamples() const { return actualAudioSamples_; }
        int64_t audioSampleDrift() const { return audioSampleDrift_; }
        double audioSampleDriftPercent() const { return audioSampleDriftPercent_; }
        double avDriftMilliseconds() const { return avDriftMilliseconds_; }
        DriftSeverity severity() const { return severity_; }

        Json toJson() const;
        static DriftReport fromJson(const Json& object);  // all eleven keys; stored values as they are

    private:
        DriftReport() = default;
        double timestampSeconds_ = 0;
        int64_t expectedVideoFrames_ = 0, actualVideoFrames_ = 0, videoFrameDrift_ = 0;
        double videoFrameDriftPercent_ = 0;
        int64_t expectedAudioSamples_ = 0, actualAudioSamples_ = 0, audioSampleDrift_ = 0;
        double audioSampleDriftPercent_ = 0;
        double avDriftMilliseconds_ = 0;
        DriftSeverity severity_ = DriftSeverity::normal;
    };

    struct DriftSummary {
        int64_t totalReports = 0;
        int64_t normalCount = 0;
        int64_t warningCount = 0;
        int64_t criticalCount = 0;
        double maxVideoFrameDriftPercent = 0;
        double maxAudioSampleDriftPercent = 0;
        double maxAVDriftMilliseconds = 0;
        double averageAVDriftMilliseconds = 0;
        bool passed() const { return maxAVDriftMilliseconds < 100 && criticalCount == 0; }
        Json toJson() const;
        static DriftSummary fromJson(const Json& object);
    };

    explicit DriftDetector(Configuration configuration, std::shared_ptr<Clock> clock = Clock::system());

    void start();
    std::vector<DriftReport> stop();
    void recordVideoFrame(MediaTime pts);
    void recordAudioSamples(int64_t count, MediaTime pts);
    std::optional<DriftReport> currentReport() const;
    std::vector<DriftReport> allReports() const;
    DriftSummary summary() const;

    // Set before recording starts; they run on the recording thread with the detector's lock held.
    void setOnDriftReport(std::function<void(const DriftReport&)> callback) {
        onDriftReport_ = std::move(callback);
    }
    void setOnDriftWarning(std::function<void(const DriftReport&)> callback) {
        onDriftWarning_ = std::move(callback);
    }

    // The four printed lines of a report.
    static std::string format(const DriftReport& report);

private:
    DriftReport reportAt(double elapsed) const;
    void checkForReport();
    double elapsedSeconds() const;

    const Configuration configuration_;
    std::shared_ptr<Clock> clock_;
    mutable std::mutex lock_;  // guards everything below
    std::optional<std::chrono::nanoseconds> startTime_;
    std::vector<DriftReport> reports_;
    double lastReportTime_ = 0;
    int64_t videoFrameCount_ = 0;
    int64_t audioSampleCount_ = 0;
    MediaTime lastVideoPTS_ = MediaTime::zero();
    MediaTime lastAudioPTS_ = MediaTime::zero();
    std::function<void(const DriftReport&)> onDriftReport_;
    std::function<void(const DriftReport&)> onDriftWarning_;
};

}  // namespace doziv
