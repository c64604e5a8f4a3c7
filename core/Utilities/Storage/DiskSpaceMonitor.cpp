#include "Utilities/Storage/DiskSpaceMonitor.h"

#include "Utilities/FileSystem.h"
#include "Utilities/MainThread.h"
#include "Utilities/SerialQueue.h"
#include "Utilities/Storage/VolumeFacts.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace doziv {
namespace {

constexpr double bytesPerGB = 1073741824.0;

std::string oneDecimal(double value) {
    return fmt::format("{:.1f}", value);
}

// ⌊value⌋ as a whole number for texts, held within range.
int64_t wholeFloor(double value) {
    if (std::isnan(value)) return 0;
    const double floored = std::floor(value);
    if (floored >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (floored < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(floored);
}

std::optional<DiskSpaceMonitor::DiskSpaceInfo> readFileSystemSpace(const DiskSpaceMonitor::URL& url) {
    std::filesystem::path path;
    if (url) {
        path = *url;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        path = home;
    } else {
        path = "/";
    }
    auto space = volume::space(path);
    if (!space) return std::nullopt;
    return DiskSpaceMonitor::DiskSpaceInfo::make(space->totalBytes, space->availableBytes);
}

std::shared_ptr<void> makeRepeatingTimer(SerialQueue& queue, double intervalSeconds,
                                         std::function<void()> handler) {
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::max(intervalSeconds, 0.001)));
    return std::make_shared<RepeatingTimer>(queue, interval, std::move(handler), interval);
}

}  // namespace

struct DiskSpaceMonitor::State {
    double warningThresholdGB;
    double criticalThresholdGB;
    double minimumRequiredGB;
    SpaceReader reader;
    TimerFactory timerFactory;
    SerialQueue monitoringQueue{"com.doziv.diskspace-monitor"};
    std::mutex lock;  // guards monitoringTimer
    std::shared_ptr<void> monitoringTimer;
    mutable std::mutex handlerLock;
    SpaceWarningHandler onSpaceWarning;

    std::optional<DiskSpaceInfo> checkSpace(const URL& url) const { return reader(url); }
    SpaceWarningLevel level(const DiskSpaceInfo& info) const {
        const double available = info.availableGB();
        if (available < minimumRequiredGB) return SpaceWarningLevel::insufficient;
        if (available < criticalThresholdGB) return SpaceWarningLevel::critical;
        if (available < warningThresholdGB) return SpaceWarningLevel::warning;
        return SpaceWarningLevel::ok;
    }
};

// MARK: DiskSpaceInfo

DiskSpaceMonitor::DiskSpaceInfo DiskSpaceMonitor::DiskSpaceInfo::make(uint64_t totalBytes,
                                                                      uint64_t availableBytes) {
    return DiskSpaceInfo{totalBytes, availableBytes,
                         availableBytes < totalBytes ? totalBytes - availableBytes : 0};
}
double DiskSpaceMonitor::DiskSpaceInfo::totalGB() const {
    return static_cast<double>(totalBytes) / bytesPerGB;
}
double DiskSpaceMonitor::DiskSpaceInfo::availableGB() const {
    return static_cast<double>(availableBytes) / bytesPerGB;
}
double DiskSpaceMonitor::DiskSpaceInfo::usedGB() const {
    return static_cast<double>(usedBytes) / bytesPerGB;
}
double DiskSpaceMonitor::DiskSpaceInfo::usagePercentage() const {
    return totalBytes == 0 ? 0 : static_cast<double>(usedBytes) / static_cast<double>(totalBytes) * 100.0;
}
std::string DiskSpaceMonitor::DiskSpaceInfo::description() const {
    return "Disk Space: " + oneDecimal(availableGB()) + " GB available of " + oneDecimal(totalGB()) +
           " GB total (" + oneDecimal(usagePercentage()) + "% used)";
}

std::string DiskSpaceMonitor::description(SpaceWarningLevel level) {
    switch (level) {
        case SpaceWarningLevel::ok:
            return "Sufficient disk space available";
        case SpaceWarningLevel::warning:
            return "Disk space running low";
        case SpaceWarningLevel::critical:
            return "Disk space critically low";
        case SpaceWarningLevel::insufficient:
            return "Insufficient disk space for recording";
    }
    return "";
}

// MARK: PresetSpaceComparison

std::vector<RecordingPreset> DiskSpaceMonitor::PresetSpaceComparison::fittingPresets() const {
    std::vector<RecordingPreset> presets;
    for (const auto& entry : estimates)
        if (entry.fits) presets.push_back(entry.preset);
    return presets;
}
std::vector<RecordingPreset> DiskSpaceMonitor::PresetSpaceComparison::nonFittingPresets() const {
    std::vector<RecordingPreset> presets;
    for (const auto& entry : estimates)
        if (!entry.fits) presets.push_back(entry.preset);
    return presets;
}
std::optional<RecordingPreset> DiskSpaceMonitor::PresetSpaceComparison::bestPreset() const {
    std::optional<RecordingPreset> best;
    for (const auto& preset : fittingPresets()) {
        if (!best || FileSizeEstimator::totalBitrate(preset) > FileSizeEstimator::totalBitrate(*best))
            best = preset;
    }
    return best;
}
std::string DiskSpaceMonitor::PresetSpaceComparison::summary() const {
    return fmt::format("{} of {} presets fit within {} GB for {} minute recording", fittingPresets().size(),
                       estimates.size(), oneDecimal(static_cast<double>(availableSpace) / bytesPerGB),
                       wholeFloor(duration / 60.0));
}

// MARK: Monitor

DiskSpaceMonitor::DiskSpaceMonitor(double warningThresholdGB, double criticalThresholdGB,
                                   double minimumRequiredGB, SpaceReader reader, TimerFactory timerFactory)
    : state_(std::make_shared<State>()) {
    state_->warningThresholdGB = warningThresholdGB;
    state_->criticalThresholdGB = criticalThresholdGB;
    state_->minimumRequiredGB = minimumRequiredGB;
    state_->reader = reader ? std::move(reader) : SpaceReader(readFileSystemSpace);
    state_->timerFactory = timerFactory ? std::move(timerFactory) : TimerFactory(makeRepeatingTimer);
}

DiskSpaceMonitor::~DiskSpaceMonitor() {
    stopMonitoring();
}

double DiskSpaceMonitor::warningThresholdGB() const {
    return state_->warningThresholdGB;
}
double DiskSpaceMonitor::criticalThresholdGB() const {
    return state_->criticalThresholdGB;
}
double DiskSpaceMonitor::minimumRequiredGB() const {
    return state_->minimumRequiredGB;
}

DiskSpaceMonitor::SpaceWarningHandler DiskSpaceMonitor::onSpaceWarning() const {
    std::lock_guard lock(state_->handlerLock);
    return state_->onSpaceWarning;
}
void DiskSpaceMonitor::setOnSpaceWarning(SpaceWarningHandler handler) {
    std::lock_guard lock(state_->handlerLock);
    state_->onSpaceWarning = std::move(handler);
}

std::optional<DiskSpaceMonitor::DiskSpaceInfo> DiskSpaceMonitor::checkSpace(const URL& url) const {
    return state_->checkSpace(url);
}

DiskSpaceMonitor::SpaceWarningLevel DiskSpaceMonitor::evaluateSpaceLevel(const DiskSpaceInfo& info) const {
    return state_->level(info);
}

DiskSpaceMonitor::StartCheck DiskSpaceMonitor::canStartRecording(const URL& url) const {
    auto info = checkSpace(url);
    if (!info) return {false, SpaceWarningLevel::insufficient, "Unable to check disk space"};
    const double available = info->availableGB();
    switch (evaluateSpaceLevel(*info)) {
        case SpaceWarningLevel::insufficient:
            return {false, SpaceWarningLevel::insufficient,
                    "Insufficient disk space. Need at least " + oneDecimal(minimumRequiredGB()) +
                        " GB, have " + oneDecimal(available) + " GB"};
        case SpaceWarningLevel::critical:
            return {
                true, SpaceWarningLevel::critical,
                "Warning: Only " + oneDecimal(available) + " GB available. Recording may stop unexpectedly."};
        case SpaceWarningLevel::warning:
            return {true, SpaceWarningLevel::warning,
                    "Low disk space: " + oneDecimal(available) + " GB available"};
        case SpaceWarningLevel::ok:
            break;
    }
    return {true, SpaceWarningLevel::ok, oneDecimal(available) + " GB available"};
}

void DiskSpaceMonitor::startMonitoring(double interval, const URL& outputURL) {
    std::weak_ptr<State> weakState = state_;
    auto handler = [weakState, outputURL] {
        auto state = weakState.lock();
        if (!state) return;
        auto info = state->checkSpace(outputURL);
        if (!info) return;
        const auto level = state->level(*info);
        if (level == SpaceWarningLevel::ok) return;
        // The pending delivery keeps the state alive; the handler set at delivery time is the one called.
        MainThread::post([state, level, info = *info] {
            SpaceWarningHandler deliver;
            {
                std::lock_guard lock(state->handlerLock);
                deliver = state->onSpaceWarning;
            }
            if (deliver) deliver(level, info);
        });
    };
    std::shared_ptr<void> previous;
    {
        std::lock_guard lock(state_->lock);
        previous = std::move(state_->monitoringTimer);
        state_->monitoringTimer.reset();
    }
    previous.reset();  // stopped outside the lock: stopping waits for a running check
    auto timer = state_->timerFactory(state_->monitoringQueue, interval, std::move(handler));
    std::lock_guard lock(state_->lock);
    state_->monitoringTimer = std::move(timer);
}

void DiskSpaceMonitor::startMonitoring(const RecordingPreset& preset, double interval, const URL& outputURL,
                                       std::function<void(const std::string&)> onInsufficientSpace) {
    std::weak_ptr<State> weakState = state_;
    setOnSpaceWarning([weakState, preset, onInsufficientSpace](SpaceWarningLevel level, DiskSpaceInfo info) {
        if (!weakState.lock() || !onInsufficientSpace) return;
        const int64_t minutes =
            wholeFloor(FileSizeEstimator::maximumDuration(preset, info.availableBytes, 0.1) / 60.0);
        switch (level) {
            case SpaceWarningLevel::ok:
                return;
            case SpaceWarningLevel::warning:
                onInsufficientSpace(
                    fmt::format("Low disk space. Approximately {} minutes remaining.", minutes));
                return;
            case SpaceWarningLevel::critical:
                onInsufficientSpace(fmt::format("Only {} minutes of recording time remaining at {}.", minutes,
                                                preset.displayName));
                return;
            case SpaceWarningLevel::insufficient:
                onInsufficientSpace("Disk space critically low. Recording may stop soon.");
                return;
        }
    });
    startMonitoring(interval, outputURL);
}

void DiskSpaceMonitor::stopMonitoring() {
    std::shared_ptr<void> timer;
    {
        std::lock_guard lock(state_->lock);
        timer = std::move(state_->monitoringTimer);
        state_->monitoringTimer.reset();
    }
    timer.reset();
}

// MARK: Presets

std::optional<double> DiskSpaceMonitor::estimateRecordingCapacity(double videoBitrateMbps,
                                                                  double audioBitratekbps,
                                                                  const URL& url) const {
    auto info = checkSpace(url);
    if (!info) return std::nullopt;
    const double bytesPerSecond = videoBitrateMbps * 1'000'000 * 0.125 + audioBitratekbps * 1'000 * 0.125;
    if (bytesPerSecond <= 0) return 0.0;  // no rate given: claim no capacity rather than divide by zero
    return static_cast<double>(info->availableBytes) * 0.9 / bytesPerSecond;
}

DiskSpaceMonitor::RecordCheck DiskSpaceMonitor::canRecord(const RecordingPreset& preset,
                                                          double estimatedDuration, const URL& url,
                                                          double safetyMargin) const {
    auto info = checkSpace(url);
    if (!info) return {false, "Unable to check disk space"};
    const int64_t required = FileSizeEstimator::requiredBytes(preset, estimatedDuration, safetyMargin);
    const uint64_t available = info->availableBytes;
    if (!FileSizeEstimator::fits(required, available)) {
        const uint64_t shortfall = static_cast<uint64_t>(required) - available;
        return {false,
                fmt::format("Insufficient disk space. Need {} MB more for {} minute recording at {}.",
                            shortfall / 1'000'000, wholeFloor(estimatedDuration / 60.0), preset.displayName)};
    }
    const double remainingGB =
        (static_cast<double>(available) - static_cast<double>(std::max<int64_t>(required, 0))) / bytesPerGB;
    if (remainingGB < minimumRequiredGB()) {
        return {true, "Warning: Only " + oneDecimal(remainingGB) +
                          " GB will remain after recording. Consider freeing up space or using a lower "
                          "quality preset."};
    }
    if (remainingGB < criticalThresholdGB()) {
        return {true, "Low disk space: " + oneDecimal(remainingGB) + " GB will remain after recording."};
    }
    return {true, std::nullopt};
}

std::optional<double> DiskSpaceMonitor::maximumRecordingDuration(const RecordingPreset& preset,
                                                                 const URL& url, double safetyMargin) const {
    auto info = checkSpace(url);
    if (!info) return std::nullopt;
    return FileSizeEstimator::maximumDuration(preset, info->availableBytes, safetyMargin);
}

std::optional<RecordingPreset> DiskSpaceMonitor::recommendedPreset(
    double duration, const URL& url, const std::vector<RecordingPreset>& presets, double safetyMargin) const {
    auto info = checkSpace(url);
    if (!info) return std::nullopt;
    return FileSizeEstimator::bestPreset(presets, duration, info->availableBytes, safetyMargin);
}

std::vector<RecordingPreset> DiskSpaceMonitor::availablePresets(double duration, const URL& url,
                                                                const std::vector<RecordingPreset>& presets,
                                                                double safetyMargin) const {
    auto info = checkSpace(url);
    if (!info) return {};
    std::vector<RecordingPreset> fitting;
    for (const auto& preset : FileSizeEstimator::sortedByTotalBitrate(presets)) {
        if (FileSizeEstimator::fits(FileSizeEstimator::requiredBytes(preset, duration, safetyMargin),
                                    info->availableBytes)) {
            fitting.push_back(preset);
        }
    }
    return fitting;
}

std::unordered_map<RecordingPreset, double> DiskSpaceMonitor::estimateDurations(
    const std::vector<RecordingPreset>& presets, const URL& url, double safetyMargin) const {
    auto info = checkSpace(url);
    if (!info) return {};
    std::unordered_map<RecordingPreset, double> durations;
    for (const auto& preset : presets) {
        durations[preset] = FileSizeEstimator::maximumDuration(preset, info->availableBytes, safetyMargin);
    }
    return durations;
}

std::optional<DiskSpaceMonitor::PresetSpaceComparison> DiskSpaceMonitor::comparePresets(
    const std::vector<RecordingPreset>& presets, double duration, const URL& url) const {
    auto info = checkSpace(url);
    if (!info) return std::nullopt;
    PresetSpaceComparison comparison;
    comparison.availableSpace = info->availableBytes;
    comparison.duration = duration;
    for (const auto& preset : presets) {
        auto estimate = FileSizeEstimator::estimate(preset, duration);
        const int64_t required = FileSizeEstimator::requiredBytes(preset, duration, 0.2);
        comparison.estimates.push_back(
            {preset, estimate, required < 1 || FileSizeEstimator::fits(required, info->availableBytes)});
    }
    return comparison;
}

}  // namespace doziv
