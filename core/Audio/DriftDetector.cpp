#include "Audio/DriftDetector.h"

#include "Utilities/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace doziv {

std::string DriftDetector::rawValue(DriftSeverity severity) {
    switch (severity) {
        case DriftSeverity::normal:
            return "normal";
        case DriftSeverity::warning:
            return "warning";
        case DriftSeverity::critical:
            return "critical";
    }
    return "normal";
}

std::optional<DriftDetector::DriftSeverity> DriftDetector::fromRawValue(const std::string& raw) {
    if (raw == "normal") return DriftSeverity::normal;
    if (raw == "warning") return DriftSeverity::warning;
    if (raw == "critical") return DriftSeverity::critical;
    return std::nullopt;
}

namespace {
double percentOf(int64_t drift, int64_t expected) {
    return expected > 0 ? std::abs(static_cast<double>(drift)) / static_cast<double>(expected) * 100.0 : 0.0;
}
}  // namespace

DriftDetector::DriftReport::DriftReport(double timestampSeconds, int64_t expectedVideoFrames,
                                        int64_t actualVideoFrames, int64_t expectedAudioSamples,
                                        int64_t actualAudioSamples, double avDriftMilliseconds)
    : timestampSeconds_(timestampSeconds),
      expectedVideoFrames_(expectedVideoFrames),
      actualVideoFrames_(actualVideoFrames),
      videoFrameDrift_(actualVideoFrames - expectedVideoFrames),
      videoFrameDriftPercent_(percentOf(actualVideoFrames - expectedVideoFrames, expectedVideoFrames)),
      expectedAudioSamples_(expectedAudioSamples),
      actualAudioSamples_(actualAudioSamples),
      audioSampleDrift_(actualAudioSamples - expectedAudioSamples),
      audioSampleDriftPercent_(percentOf(actualAudioSamples - expectedAudioSamples, expectedAudioSamples)),
      avDriftMilliseconds_(avDriftMilliseconds) {
    const double p = std::max(videoFrameDriftPercent_, audioSampleDriftPercent_);
    const double a = std::abs(avDriftMilliseconds_);
    severity_ = (a > 100 || p > 1.0)  ? DriftSeverity::critical
                : (a > 33 || p > 0.1) ? DriftSeverity::warning
                                      : DriftSeverity::normal;
}

Json DriftDetector::DriftReport::toJson() const {
    return Json{{"timestampSeconds", timestampSeconds_},
                {"expectedVideoFrames", expectedVideoFrames_},
                {"actualVideoFrames", actualVideoFrames_},
                {"videoFrameDrift", videoFrameDrift_},
                {"videoFrameDriftPercent", videoFrameDriftPercent_},
                {"expectedAudioSamples", expectedAudioSamples_},
                {"actualAudioSamples", actualAudioSamples_},
                {"audioSampleDrift", audioSampleDrift_},
                {"audioSampleDriftPercent", audioSampleDriftPercent_},
                {"avDriftMilliseconds", avDriftMilliseconds_},
                {"severity", rawValue(severity_)}};
}

DriftDetector::DriftReport DriftDetector::DriftReport::fromJson(const Json& object) {
    constexpr std::string_view path = "driftReport";
    json::requireObject(object, path);
    DriftReport r;
    r.timestampSeconds_ = json::requiredDouble(object, "timestampSeconds", path);
    r.expectedVideoFrames_ = json::requiredInt(object, "expectedVideoFrames", path);
    r.actualVideoFrames_ = json::requiredInt(object, "actualVideoFrames", path);
    r.videoFrameDrift_ = json::requiredInt(object, "videoFrameDrift", path);
    r.videoFrameDriftPercent_ = json::requiredDouble(object, "videoFrameDriftPercent", path);
    r.expectedAudioSamples_ = json::requiredInt(object, "expectedAudioSamples", path);
    r.actualAudioSamples_ = json::requiredInt(object, "actualAudioSamples", path);
    r.audioSampleDrift_ = json::requiredInt(object, "audioSampleDrift", path);
    r.audioSampleDriftPercent_ = json::requiredDouble(object, "audioSampleDriftPercent", path);
    r.avDriftMilliseconds_ = json::requiredDouble(object, "avDriftMilliseconds", path);
    const auto severity = fromRawValue(json::requiredString(object, "severity", path));
    if (!severity) throw JsonError("driftReport.severity: expected normal, warning or critical");
    r.severity_ = *severity;
    return r;
}

Json DriftDetector::DriftSummary::toJson() const {
    return Json{{"totalReports", totalReports},
                {"normalCount", normalCount},
                {"warningCount", warningCount},
                {"criticalCount", criticalCount},
                {"maxVideoFrameDriftPercent", maxVideoFrameDriftPercent},
                {"maxAudioSampleDriftPercent", maxAudioSampleDriftPercent},
                {"maxAVDriftMilliseconds", maxAVDriftMilliseconds},
                {"averageAVDriftMilliseconds", averageAVDriftMilliseconds}};
}

DriftDetector::DriftSummary DriftDetector::DriftSummary::fromJson(const Json& object) {
    constexpr std::string_view path = "driftSummary";
    json::requireObject(object, path);
    DriftSummary s;
    s.totalReports = json::requiredInt(object, "totalReports", path);
    s.normalCount = json::requiredInt(object, "normalCount", path);
    s.warningCount = json::requiredInt(object, "warningCount", path);
    s.criticalCount = json::requiredInt(object, "criticalCount", path);
    s.maxVideoFrameDriftPercent = json::requiredDouble(object, "maxVideoFrameDriftPercent", path);
    s.maxAudioSampleDriftPercent = json::requiredDouble(object, "maxAudioSampleDriftPercent", path);
    s.maxAVDriftMilliseconds = json::requiredDouble(object, "maxAVDriftMilliseconds", path);
    s.averageAVDriftMilliseconds = json::requiredDouble(object, "averageAVDriftMilliseconds", path);
    return s;
}

DriftDetector::DriftDetector(Configuration configuration, std::shared_ptr<Clock> clock)
    : configuration_(configuration), clock_(std::move(clock)) {}

double DriftDetector::elapsedSeconds() const {
    return std::chrono::duration<double>(clock_->now() - *startTime_).count();
}

void DriftDetector::start() {
    std::lock_guard g(lock_);
    startTime_ = clock_->now();
    reports_.clear();
    lastReportTime_ = 0;
    videoFrameCount_ = 0;
    audioSampleCount_ = 0;
    lastVideoPTS_ = MediaTime::zero();
    lastAudioPTS_ = MediaTime::zero();
}

std::vector<DriftDetector::DriftReport> DriftDetector::stop() {
    std::lock_guard g(lock_);
    startTime_.reset();
    return reports_;
}

void DriftDetector::recordVideoFrame(MediaTime pts) {
    std::lock_guard g(lock_);
    ++videoFrameCount_;
    lastVideoPTS_ = pts;
    checkForReport();
}

void DriftDetector::recordAudioSamples(int64_t count, MediaTime pts) {
    std::lock_guard g(lock_);
    audioSampleCount_ += count;
    lastAudioPTS_ = pts;
    checkForReport();
}

DriftDetector::DriftReport DriftDetector::reportAt(double elapsed) const {
    const auto expectedVideo = static_cast<int64_t>(static_cast<double>(configuration_.frameRate) * elapsed);
    const auto expectedAudio =
        static_cast<int64_t>(static_cast<double>(configuration_.audioSampleRate) * elapsed);
    const double av = (lastVideoPTS_.seconds() - lastAudioPTS_.seconds()) * 1000.0;
    return DriftReport(elapsed, expectedVideo, videoFrameCount_, expectedAudio, audioSampleCount_, av);
}

void DriftDetector::checkForReport() {
    if (!startTime_) return;
    const double elapsed = elapsedSeconds();
    if (elapsed < lastReportTime_ + configuration_.reportIntervalSeconds) return;
    const DriftReport report = reportAt(elapsed);
    reports_.push_back(report);
    if (report.severity() == DriftSeverity::normal)
        logInfo("DriftDetector", "{}", format(report));
    else
        logWarning("DriftDetector", "{}", format(report));
    if (onDriftReport_) onDriftReport_(report);
    if (report.severity() != DriftSeverity::normal && onDriftWarning_) onDriftWarning_(report);
    lastReportTime_ = elapsed;
}

std::optional<DriftDetector::DriftReport> DriftDetector::currentReport() const {
    std::lock_guard g(lock_);
    if (!startTime_) return std::nullopt;
    return reportAt(elapsedSeconds());
}

std::vector<DriftDetector::DriftReport> DriftDetector::allReports() const {
    std::lock_guard g(lock_);
    return reports_;
}

DriftDetector::DriftSummary DriftDetector::summary() const {
    std::vector<DriftReport> reports;
    {
        std::lock_guard g(lock_);
        reports = reports_;
    }
    DriftSummary s;
    if (reports.empty()) return s;
    double sum = 0;
    for (const auto& r : reports) {
        ++s.totalReports;
        if (r.severity() == DriftSeverity::normal) ++s.normalCount;
        if (r.severity() == DriftSeverity::warning) ++s.warningCount;
        if (r.severity() == DriftSeverity::critical) ++s.criticalCount;
        s.maxVideoFrameDriftPercent = std::max(s.maxVideoFrameDriftPercent, r.videoFrameDriftPercent());
        s.maxAudioSampleDriftPercent = std::max(s.maxAudioSampleDriftPercent, r.audioSampleDriftPercent());
        s.maxAVDriftMilliseconds = std::max(s.maxAVDriftMilliseconds, std::abs(r.avDriftMilliseconds()));
        sum += r.avDriftMilliseconds();
    }
    s.averageAVDriftMilliseconds = sum / static_cast<double>(reports.size());
    return s;
}

std::string DriftDetector::format(const DriftReport& r) {
    const char* marker = r.severity() == DriftSeverity::normal    ? "✅"
                         : r.severity() == DriftSeverity::warning ? "⚠️"
                                                                  : "🔴";
    return fmt::format(
        "{} [Drift Report @ {}m]\n   Video: expected={}, actual={}, drift={} ({:.3f}%)\n"
        "   Audio: expected={}, actual={}, drift={} ({:.3f}%)\n   A/V Sync: {:.2f}ms",
        marker, static_cast<int64_t>(r.timestampSeconds() / 60), r.expectedVideoFrames(),
        r.actualVideoFrames(), r.videoFrameDrift(), r.videoFrameDriftPercent(), r.expectedAudioSamples(),
        r.actualAudioSamples(), r.audioSampleDrift(), r.audioSampleDriftPercent(), r.avDriftMilliseconds());
}

}  // namespace doziv
