#pragma once
// A process's resource use while a recording runs: CPU and resident memory sampled on a repeating
// timer, summarised into a report that can be written as JSON or Markdown, and two reports (this
// recorder's and an FFmpeg-based recorder's) compared into a short verdict.
//
// On Linux the figures come from /proc: CPU is the process's user and system time over the time since
// the previous sample (the first sample: since the process started), 100 meaning one core fully busy.
#include "Utilities/Json.h"
#include "Utilities/SerialQueue.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

class BenchmarkReport : public std::enable_shared_from_this<BenchmarkReport> {
public:
    struct ResourceSample {
        double timestampSeconds = 0;  // since sampling started
        double cpuUsagePercent = 0;
        double memoryUsageMB = 0;      // resident, MiB
        double diskWriteRateMBps = 0;  // not measured: always 0
        Json toJson() const;
        static ResourceSample fromJson(const Json& object);
    };
    struct Report {
        struct RecordingConfig {
            int64_t width = 0, height = 0, frameRate = 0;
            bool captureSystemAudio = false, captureMicrophone = false, captureCamera = false;
        };
        struct Summary {
            double cpuMinPercent = 0, cpuMaxPercent = 0, cpuAvgPercent = 0;
            double memoryMinMB = 0, memoryMaxMB = 0, memoryAvgMB = 0, memoryGrowthMB = 0;
            int64_t sampleCount = 0;
            static Summary of(const std::vector<ResourceSample>& samples);
        };
        std::string testName;
        std::chrono::system_clock::time_point testDate;
        double durationSeconds = 0;
        RecordingConfig recordingConfig;
        std::vector<ResourceSample> samples;
        Summary summary;
        // Keys sorted; testDate as ISO 8601 text.
        Json toJson() const;
        static Report fromJson(const Json& object);
    };
    struct FFmpegComparison {
        Report dozivRuvozoduReport, ffmpegReport;
        double cpuImprovement = 0;     // percentage points less CPU on average (positive: we use less)
        double memoryImprovement = 0;  // MiB less at peak
        std::string recommendation;
        Json toJson() const;
    };

    // Samples this process, or the process `pid`.
    static std::shared_ptr<BenchmarkReport> make(double sampleIntervalSeconds,
                                                 std::optional<pid_t> pid = std::nullopt);
    ~BenchmarkReport();

    // Starts (or restarts, with the samples reset) sampling; the first sample is taken at once.
    void startSampling();
    // Stops the timer; the samples stay.
    void stopSampling();
    std::vector<ResourceSample> samples() const;

    Report generateReport(const std::string& testName, double durationSeconds, int64_t width, int64_t height,
                          int64_t frameRate, bool captureSystemAudio, bool captureMicrophone,
                          bool captureCamera) const;
    // Both write atomically and throw FileSystemError.
    static void exportReportAsJSON(const Report& report, const std::filesystem::path& url);
    static void exportReportAsMarkdown(const Report& report, const std::filesystem::path& url);
    static std::string markdown(const Report& report);
    static FFmpegComparison compareWithFFmpeg(const Report& dozivReport, const Report& ffmpegReport);

private:
    BenchmarkReport(double sampleIntervalSeconds, std::optional<pid_t> pid);
    void takeSample();

    const double sampleIntervalSeconds_;
    const std::optional<pid_t> pid_;
    SerialQueue queue_{"com.doziv.benchmark"};
    mutable std::mutex lock_;
    std::vector<ResourceSample> samples_;
    std::optional<std::chrono::system_clock::time_point> startDate_;
    std::chrono::steady_clock::time_point startTime_;
    std::optional<std::pair<double, double>> lastCpu_;  // (steady seconds, CPU seconds) of the last sample
    std::unique_ptr<RepeatingTimer> samplingTimer_;
};

}  // namespace doziv
