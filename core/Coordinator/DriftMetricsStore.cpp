#include "Coordinator/DriftMetricsStore.h"

#include "Utilities/FileSystem.h"

#include <algorithm>
#include <cctype>

namespace doziv {

std::string DriftCorrectionAction::actionType() const {
    switch (kind) {
        case Kind::insertSilence:
            return "insert_silence";
        case Kind::dropFrames:
            return "drop_frames";
        case Kind::adjustTimestampEpoch:
            return "adjust_epoch";
        case Kind::resynchronize:
            return "resynchronize";
        case Kind::restartAudioPipeline:
            return "restart_audio";
    }
    return "";
}

namespace {
using SystemTime = std::chrono::system_clock::time_point;

SystemTime requiredDate(const Json& object, std::string_view key, std::string_view path) {
    const auto date = json::fromIso8601(json::requiredString(object, key, path));
    if (!date) throw JsonError(std::string(path) + "." + std::string(key) + ": expected an ISO 8601 date");
    return *date;
}
std::string upperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}
// Reports carry whole seconds.
SystemTime wholeSeconds(SystemTime time) {
    return std::chrono::time_point_cast<std::chrono::seconds>(time);
}
}  // namespace

DriftSample::DriftSample(double recordingTime, const DriftMonitor::DriftEvent& event)
    : timestamp(std::chrono::system_clock::now()),
      recordingTime(recordingTime),
      videoTimestamp(event.videoTimestamp),
      audioTimestamp(event.audioTimestamp),
      driftSeconds(event.driftSeconds),
      severity(event.severity == DriftMonitor::DriftEvent::DriftSeverity::critical ? "critical" : "warning"),
      sourceStream(event.sourceStream) {}

DriftSample::DriftSample(SystemTime timestamp, double recordingTime, double videoTimestamp,
                         double audioTimestamp, double driftSeconds, std::string severity,
                         std::string sourceStream)
    : timestamp(timestamp),
      recordingTime(recordingTime),
      videoTimestamp(videoTimestamp),
      audioTimestamp(audioTimestamp),
      driftSeconds(driftSeconds),
      severity(std::move(severity)),
      sourceStream(std::move(sourceStream)) {}

Json DriftSample::toJson() const {
    return Json{{"timestamp", json::toIso8601(timestamp)},
                {"recordingTime", recordingTime},
                {"videoTimestamp", videoTimestamp},
                {"audioTimestamp", audioTimestamp},
                {"driftSeconds", driftSeconds},
                {"severity", severity},
                {"sourceStream", sourceStream}};
}

DriftSample DriftSample::fromJson(const Json& object) {
    constexpr std::string_view path = "sample";
    json::requireObject(object, path);
    return DriftSample(
        requiredDate(object, "timestamp", path), json::requiredDouble(object, "recordingTime", path),
        json::requiredDouble(object, "videoTimestamp", path),
        json::requiredDouble(object, "audioTimestamp", path),
        json::requiredDouble(object, "driftSeconds", path), json::requiredString(object, "severity", path),
        json::requiredString(object, "sourceStream", path));
}

Json DriftMetricsReport::CorrectionAction::toJson() const {
    return Json{{"timestamp", json::toIso8601(timestamp)},
                {"recordingTime", recordingTime},
                {"actionType", actionType},
                {"driftBefore", driftBefore},
                {"success", success}};
}

DriftMetricsReport::CorrectionAction DriftMetricsReport::CorrectionAction::fromJson(const Json& object) {
    constexpr std::string_view path = "correctionAction";
    json::requireObject(object, path);
    return {requiredDate(object, "timestamp", path), json::requiredDouble(object, "recordingTime", path),
            json::requiredString(object, "actionType", path),
            json::requiredDouble(object, "driftBefore", path), json::requiredBool(object, "success", path)};
}

DriftMetricsReport::DriftMetricsReport(std::string sessionId, SystemTime recordingStartTime,
                                       std::optional<SystemTime> recordingEndTime, double totalDuration,
                                       std::vector<DriftSample> samples,
                                       std::vector<CorrectionAction> correctionActions)
    : sessionId_(std::move(sessionId)),
      recordingStartTime_(recordingStartTime),
      recordingEndTime_(recordingEndTime),
      totalDuration_(totalDuration),
      samples_(std::move(samples)),
      correctionActions_(std::move(correctionActions)) {
    double sum = 0;
    for (size_t i = 0; i < samples_.size(); ++i) {
        const auto& s = samples_[i];
        if (s.severity == "warning") ++warningCount_;
        if (s.severity == "critical") ++criticalCount_;
        maxDrift_ = i == 0 ? s.driftSeconds : std::max(maxDrift_, s.driftSeconds);
        sum += s.driftSeconds;
    }
    averageDrift_ = samples_.empty() ? 0 : sum / static_cast<double>(samples_.size());
}

Json DriftMetricsReport::toJson() const {
    Json samples = Json::array(), actions = Json::array();
    for (const auto& s : samples_) samples.push_back(s.toJson());
    for (const auto& a : correctionActions_) actions.push_back(a.toJson());
    Json out{{"sessionId", sessionId_},         {"recordingStartTime", json::toIso8601(recordingStartTime_)},
             {"totalDuration", totalDuration_}, {"samples", samples},
             {"warningCount", warningCount_},   {"criticalCount", criticalCount_},
             {"maxDrift", maxDrift_},           {"averageDrift", averageDrift_},
             {"correctionActions", actions}};
    if (recordingEndTime_) out["recordingEndTime"] = json::toIso8601(*recordingEndTime_);
    json::checkFinite(out, "driftMetrics");
    return out;
}

DriftMetricsReport DriftMetricsReport::fromJson(const Json& object) {
    constexpr std::string_view path = "driftMetrics";
    json::requireObject(object, path);
    DriftMetricsReport r;
    r.sessionId_ = json::requiredString(object, "sessionId", path);
    if (!isUuidString(r.sessionId_)) throw JsonError("driftMetrics.sessionId: expected a UUID");
    r.recordingStartTime_ = requiredDate(object, "recordingStartTime", path);
    if (object.contains("recordingEndTime"))
        r.recordingEndTime_ = requiredDate(object, "recordingEndTime", path);
    r.totalDuration_ = json::requiredDouble(object, "totalDuration", path);
    for (const char* key : {"samples", "correctionActions"})
        if (!object.contains(key) || !object.at(key).is_array())
            throw JsonError(std::string("driftMetrics.") + key + ": expected an array");
    for (const auto& s : object.at("samples")) r.samples_.push_back(DriftSample::fromJson(s));
    for (const auto& a : object.at("correctionActions"))
        r.correctionActions_.push_back(CorrectionAction::fromJson(a));
    r.warningCount_ = json::requiredInt(object, "warningCount", path);
    r.criticalCount_ = json::requiredInt(object, "criticalCount", path);
    r.maxDrift_ = json::requiredDouble(object, "maxDrift", path);
    r.averageDrift_ = json::requiredDouble(object, "averageDrift", path);
    return r;
}

DriftMetricsStore::DriftMetricsStore(std::string sessionId, std::filesystem::path outputDirectory,
                                     int64_t maxSamplesInMemory)
    : sessionId_(upperCased(std::move(sessionId))),
      recordingStartTime_(wholeSeconds(std::chrono::system_clock::now())),
      outputDirectory_(std::move(outputDirectory)),
      maxSamplesInMemory_(std::max<int64_t>(0, maxSamplesInMemory)) {}

void DriftMetricsStore::recordDriftEvent(const DriftMonitor::DriftEvent& event, double recordingTime) {
    DriftSample sample(recordingTime, event);
    std::lock_guard g(samplesLock_);
    samples_.push_back(std::move(sample));
    if (static_cast<int64_t>(samples_.size()) > maxSamplesInMemory_)
        samples_.erase(samples_.begin(), samples_.end() - maxSamplesInMemory_);
}

void DriftMetricsStore::recordCorrectionAction(double recordingTime, const std::string& actionType,
                                               double driftBefore, bool success) {
    DriftMetricsReport::CorrectionAction action{std::chrono::system_clock::now(), recordingTime, actionType,
                                                driftBefore, success};
    std::lock_guard g(samplesLock_);
    correctionActions_.push_back(std::move(action));
}

void DriftMetricsStore::finalize(double) {
    recordingEndTime_ = wholeSeconds(std::chrono::system_clock::now());
}

DriftMetricsReport DriftMetricsStore::generateReport(double totalDuration) const {
    std::vector<DriftSample> samples;
    std::vector<DriftMetricsReport::CorrectionAction> actions;
    {
        std::lock_guard g(samplesLock_);
        samples = samples_;
        actions = correctionActions_;
    }
    return DriftMetricsReport(sessionId_, recordingStartTime_, recordingEndTime_, totalDuration,
                              std::move(samples), std::move(actions));
}

std::filesystem::path DriftMetricsStore::saveReport(double totalDuration) const {
    const std::string text = json::dumpPretty(generateReport(totalDuration).toJson());
    const auto path = outputDirectory_ / ("drift_metrics_" + sessionId_.substr(0, 8) + ".json");
    fs::writeFileAtomically(path, text, 0644);
    return path;
}

DriftMetricsStore::Stats DriftMetricsStore::getCurrentStats() const {
    std::lock_guard g(samplesLock_);
    Stats stats;
    for (size_t i = 0; i < samples_.size(); ++i) {
        if (samples_[i].severity == "warning") ++stats.warningCount;
        if (samples_[i].severity == "critical") ++stats.criticalCount;
        stats.maxDrift =
            i == 0 ? samples_[i].driftSeconds : std::max(stats.maxDrift, samples_[i].driftSeconds);
    }
    return stats;
}

DriftCheckResult checkAndCorrect(const DriftMonitor& monitor, double, const DriftCorrectionChooser& onWarning,
                                 const DriftCorrectionChooser& onCritical) {
    DriftCheckResult result;
    result.event = monitor.checkDrift();
    if (!result.event) return result;
    const auto& chooser =
        result.event->severity == DriftMonitor::DriftEvent::DriftSeverity::critical ? onCritical : onWarning;
    if (chooser) result.action = chooser(*result.event);
    return result;
}

}  // namespace doziv
