#include "Utilities/BenchmarkReport.h"

#include "Utilities/FileSystem.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace doziv {

namespace {

// User plus system CPU seconds of a process, and how long ago it started; nothing when it is gone.
std::optional<std::pair<double, double>> cpuSecondsAndAge(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and parentheses: fields are counted after the last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> values;
    for (std::string field; fields >> field;) values.push_back(field);
    // values[0] is field 3 (state): utime is field 14, stime 15, starttime 22.
    if (values.size() < 20) return std::nullopt;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    const double cpu =
        (std::strtod(values[11].c_str(), nullptr) + std::strtod(values[12].c_str(), nullptr)) / ticks;
    const double started = std::strtod(values[19].c_str(), nullptr) / ticks;
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    return std::make_pair(cpu, std::max(0.0, uptime - started));
}

double residentMB(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

std::string yesNo(bool value) {
    return value ? "Yes" : "No";
}

}  // namespace

Json BenchmarkReport::ResourceSample::toJson() const {
    return Json{{"timestampSeconds", timestampSeconds},
                {"cpuUsagePercent", cpuUsagePercent},
                {"memoryUsageMB", memoryUsageMB},
                {"diskWriteRateMBps", diskWriteRateMBps}};
}

BenchmarkReport::ResourceSample BenchmarkReport::ResourceSample::fromJson(const Json& object) {
    constexpr std::string_view path = "sample";
    json::requireObject(object, path);
    return {json::requiredDouble(object, "timestampSeconds", path),
            json::requiredDouble(object, "cpuUsagePercent", path),
            json::requiredDouble(object, "memoryUsageMB", path),
            json::requiredDouble(object, "diskWriteRateMBps", path)};
}

BenchmarkReport::Report::Summary BenchmarkReport::Report::Summary::of(
    const std::vector<ResourceSample>& samples) {
    Summary s;
    if (samples.empty()) return s;
    s.cpuMinPercent = s.cpuMaxPercent = samples.front().cpuUsagePercent;
    s.memoryMinMB = s.memoryMaxMB = samples.front().memoryUsageMB;
    double cpuSum = 0, memorySum = 0;
    for (const auto& sample : samples) {
        s.cpuMinPercent = std::min(s.cpuMinPercent, sample.cpuUsagePercent);
        s.cpuMaxPercent = std::max(s.cpuMaxPercent, sample.cpuUsagePercent);
        s.memoryMinMB = std::min(s.memoryMinMB, sample.memoryUsageMB);
        s.memoryMaxMB = std::max(s.memoryMaxMB, sample.memoryUsageMB);
        cpuSum += sample.cpuUsagePercent;
        memorySum += sample.memoryUsageMB;
    }
    s.cpuAvgPercent = cpuSum / double(samples.size());
    s.memoryAvgMB = memorySum / double(samples.size());
    s.memoryGrowthMB = samples.back().memoryUsageMB - samples.front().memoryUsageMB;
    s.sampleCount = int64_t(samples.size());
    return s;
}

Json BenchmarkReport::Report::toJson() const {
    Json sampleList = Json::array();
    for (const auto& sample : samples) sampleList.push_back(sample.toJson());
    return Json{{"testName", testName},
                {"testDate", json::toIso8601(testDate)},
                {"durationSeconds", durationSeconds},
                {"recordingConfig",
                 {{"width", recordingConfig.width},
                  {"height", recordingConfig.height},
                  {"frameRate", recordingConfig.frameRate},
                  {"captureSystemAudio", recordingConfig.captureSystemAudio},
                  {"captureMicrophone", recordingConfig.captureMicrophone},
                  {"captureCamera", recordingConfig.captureCamera}}},
                {"samples", std::move(sampleList)},
                {"summary",
                 {{"cpuMinPercent", summary.cpuMinPercent},
                  {"cpuMaxPercent", summary.cpuMaxPercent},
                  {"cpuAvgPercent", summary.cpuAvgPercent},
                  {"memoryMinMB", summary.memoryMinMB},
                  {"memoryMaxMB", summary.memoryMaxMB},
                  {"memoryAvgMB", summary.memoryAvgMB},
                  {"memoryGrowthMB", summary.memoryGrowthMB},
                  {"sampleCount", summary.sampleCount}}}};
}

BenchmarkReport::Report BenchmarkReport::Report::fromJson(const Json& object) {
    constexpr std::string_view path = "report";
    json::requireObject(object, path);
    Report r;
    r.testName = json::requiredString(object, "testName", path);
    auto date = json::fromIso8601(json::requiredString(object, "testDate", path));
    if (!date) throw JsonError("report.testDate: expected an ISO 8601 date");
    r.testDate = *date;
    r.durationSeconds = json::requiredDouble(object, "durationSeconds", path);
    const Json* config = json::optionalObject(object, "recordingConfig", path);
    const Json* summary = json::optionalObject(object, "summary", path);
    auto samples = object.find("samples");
    if (!config || !summary || samples == object.end() || !samples->is_array())
        throw JsonError("report: recordingConfig, samples and summary are required");
    r.recordingConfig = {json::requiredInt(*config, "width"),
                         json::requiredInt(*config, "height"),
                         json::requiredInt(*config, "frameRate"),
                         json::requiredBool(*config, "captureSystemAudio"),
                         json::requiredBool(*config, "captureMicrophone"),
                         json::requiredBool(*config, "captureCamera")};
    for (const auto& sample : *samples) r.samples.push_back(ResourceSample::fromJson(sample));
    r.summary = {
        json::requiredDouble(*summary, "cpuMinPercent"),  json::requiredDouble(*summary, "cpuMaxPercent"),
        json::requiredDouble(*summary, "cpuAvgPercent"),  json::requiredDouble(*summary, "memoryMinMB"),
        json::requiredDouble(*summary, "memoryMaxMB"),    json::requiredDouble(*summary, "memoryAvgMB"),
        json::requiredDouble(*summary, "memoryGrowthMB"), json::requiredInt(*summary, "sampleCount")};
    return r;
}

Json BenchmarkReport::FFmpegComparison::toJson() const {
    return Json{{"dozivRuvozoduReport", dozivRuvozoduReport.toJson()},
                {"ffmpegReport", ffmpegReport.toJson()},
                {"cpuImprovement", cpuImprovement},
                {"memoryImprovement", memoryImprovement},
                {"recommendation", recommendation}};
}

std::shared_ptr<BenchmarkReport> BenchmarkReport::make(double sampleIntervalSeconds,
                                                       std::optional<pid_t> pid) {
    return std::shared_ptr<BenchmarkReport>(new BenchmarkReport(sampleIntervalSeconds, pid));
}

BenchmarkReport::BenchmarkReport(double sampleIntervalSeconds, std::optional<pid_t> pid)
    : sampleIntervalSeconds_(sampleIntervalSeconds), pid_(pid) {}

BenchmarkReport::~BenchmarkReport() {
    stopSampling();
}

void BenchmarkReport::startSampling() {
    std::unique_ptr<RepeatingTimer> previous;
    {
        std::lock_guard lock(lock_);
        previous = std::move(samplingTimer_);
        startDate_ = std::chrono::system_clock::now();
        startTime_ = std::chrono::steady_clock::now();
        samples_.clear();
        lastCpu_.reset();
    }
    previous.reset();  // a restart replaces the running timer
    std::weak_ptr<BenchmarkReport> weak = weak_from_this();
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::max(0.001, sampleIntervalSeconds_)));
    auto timer = std::make_unique<RepeatingTimer>(
        queue_, interval,
        [weak] {
            if (auto self = weak.lock()) self->takeSample();
        },
        std::chrono::steady_clock::duration::zero());
    std::lock_guard lock(lock_);
    samplingTimer_ = std::move(timer);
}

void BenchmarkReport::stopSampling() {
    std::unique_ptr<RepeatingTimer> timer;
    {
        std::lock_guard lock(lock_);
        timer = std::move(samplingTimer_);
    }
    timer.reset();  // waits for a sample being taken, outside the lock it takes
}

void BenchmarkReport::takeSample() {
    const pid_t pid = pid_.value_or(getpid());
    const auto cpu = cpuSecondsAndAge(pid);
    const double memory = residentMB(pid);
    const auto now = std::chrono::steady_clock::now();
    const double nowSeconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    std::lock_guard lock(lock_);
    if (!startDate_) return;
    ResourceSample sample;
    sample.timestampSeconds = std::chrono::duration<double>(now - startTime_).count();
    if (cpu) {
        if (lastCpu_ && nowSeconds > lastCpu_->first)
            sample.cpuUsagePercent =
                std::max(0.0, (cpu->first - lastCpu_->second) / (nowSeconds - lastCpu_->first) * 100);
        else if (cpu->second > 0)
            sample.cpuUsagePercent = cpu->first / cpu->second * 100;  // first sample: over the process's life
        lastCpu_ = std::make_pair(nowSeconds, cpu->first);
    }
    sample.memoryUsageMB = memory;
    samples_.push_back(sample);
}

std::vector<BenchmarkReport::ResourceSample> BenchmarkReport::samples() const {
    std::lock_guard lock(lock_);
    return samples_;
}

BenchmarkReport::Report BenchmarkReport::generateReport(const std::string& testName, double durationSeconds,
                                                        int64_t width, int64_t height, int64_t frameRate,
                                                        bool captureSystemAudio, bool captureMicrophone,
                                                        bool captureCamera) const {
    Report report;
    std::optional<std::chrono::system_clock::time_point> start;
    {
        std::lock_guard lock(lock_);
        report.samples = samples_;
        start = startDate_;
    }
    report.testName = testName;
    report.testDate = start.value_or(std::chrono::system_clock::now());
    report.durationSeconds = durationSeconds;
    report.recordingConfig = {width, height, frameRate, captureSystemAudio, captureMicrophone, captureCamera};
    report.summary = Report::Summary::of(report.samples);
    return report;
}

void BenchmarkReport::exportReportAsJSON(const Report& report, const std::filesystem::path& url) {
    fs::writeFileAtomically(url, json::dumpPretty(report.toJson()), 0644);
}

std::string BenchmarkReport::markdown(const Report& r) {
    const auto& s = r.summary;
    std::string text = "# DozivRuvozodu Benchmark Report\n\n**Test Name:** " + r.testName;
    text += "\n**Date:** " + json::toIso8601(r.testDate);
    text += fmt::format("\n**Duration:** {:.1f}", r.durationSeconds / 60);
    text += fmt::format(
        " minutes\n\n## Recording Configuration\n\n| Parameter | Value |\n|-----------|-------|\n| "
        "Resolution | {}x{}",
        r.recordingConfig.width, r.recordingConfig.height);
    text +=
        fmt::format(" |\n| Frame Rate | {} fps |\n| System Audio | {} |\n| Microphone | {} |\n| Camera | {}",
                    r.recordingConfig.frameRate, yesNo(r.recordingConfig.captureSystemAudio),
                    yesNo(r.recordingConfig.captureMicrophone), yesNo(r.recordingConfig.captureCamera));
    text += fmt::format(
        " |\n\n## Resource Usage Summary\n\n### CPU Usage\n\n| Metric | Value |\n|--------|-------|\n| "
        "Minimum | "
        "{:.1f}% |\n| Maximum | {:.1f}% |\n| Average | {:.1f}",
        s.cpuMinPercent, s.cpuMaxPercent, s.cpuAvgPercent);
    text += fmt::format(
        "% |\n\n### Memory Usage\n\n| Metric | Value |\n|--------|-------|\n| Minimum | {:.1f} MB |\n| "
        "Maximum | "
        "{:.1f} MB |\n| Average | {:.1f} MB |\n| Growth | {:.1f}",
        s.memoryMinMB, s.memoryMaxMB, s.memoryAvgMB, s.memoryGrowthMB);
    text += fmt::format(" MB |\n\n## Sample Count: {}\n", s.sampleCount);
    if (s.memoryGrowthMB < 50)
        text += "\n✅ **Memory Stable:** No significant memory growth detected.\n";
    else if (s.memoryGrowthMB < 100)
        text += fmt::format("\n⚠️ **Memory Warning:** Memory grew by {:.1f} MB.\n", s.memoryGrowthMB);
    else
        text += fmt::format("\n🔴 **Memory Leak:** Significant memory growth detected ({:.1f} MB).\n",
                            s.memoryGrowthMB);
    return text;
}

void BenchmarkReport::exportReportAsMarkdown(const Report& report, const std::filesystem::path& url) {
    fs::writeFileAtomically(url, markdown(report), 0644);
}

BenchmarkReport::FFmpegComparison BenchmarkReport::compareWithFFmpeg(const Report& dozivReport,
                                                                     const Report& ffmpegReport) {
    FFmpegComparison c;
    c.dozivRuvozoduReport = dozivReport;
    c.ffmpegReport = ffmpegReport;
    c.cpuImprovement = ffmpegReport.summary.cpuAvgPercent - dozivReport.summary.cpuAvgPercent;
    c.memoryImprovement = ffmpegReport.summary.memoryMaxMB - dozivReport.summary.memoryMaxMB;
    const bool cpu = c.cpuImprovement > 0, memory = c.memoryImprovement > 0;
    if (cpu && memory)
        c.recommendation = fmt::format(
            "DozivRuvozodu shows improvement in both CPU ({:.1f}% lower) and memory ({:.1f} MB less peak "
            "usage).",
            c.cpuImprovement, c.memoryImprovement);
    else if (cpu)
        c.recommendation = fmt::format("DozivRuvozodu uses {:.1f}% less CPU on average.", c.cpuImprovement);
    else if (memory)
        c.recommendation =
            fmt::format("DozivRuvozodu uses {:.1f} MB less memory at peak.", c.memoryImprovement);
    else
        c.recommendation = "FFmpeg shows better resource usage. Further optimization may be needed.";
    return c;
}

}  // namespace doziv
