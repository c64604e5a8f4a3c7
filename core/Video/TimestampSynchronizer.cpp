#include "Video/TimestampSynchronizer.h"

#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace doziv {

namespace {

constexpr double kOneDaySeconds = 86400.0;
constexpr int32_t kRecordingTimescale = 90000;

// A double as the log lines print it: shortest form, integral values keep one fractional digit.
std::string number(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e16) {
        return fmt::format("{:.1f}", value);
    }
    return fmt::format("{}", value);
}

}  // namespace

std::optional<MediaTime> TimestampSynchronizer::AudioCaptureTimeline::presentationTime(
    const MediaTime& captureTime, const MediaTime& recordingTime, const MediaTime& totalPauseDuration) {
    if (!captureTime.isNumeric() || !recordingTime.isNumeric() || !totalPauseDuration.isNumeric())
        return std::nullopt;
    if (totalPauseDuration.seconds() < 0) return std::nullopt;
    if (!anchor) {
        if (recordingTime.seconds() < 0) return std::nullopt;
        anchor = Anchor{captureTime, recordingTime, totalPauseDuration};
    }
    MediaTime result =
        anchor->recording + (captureTime - anchor->capture) - (totalPauseDuration - anchor->pause);
    if (!result.isNumeric() || result.seconds() < 0) return std::nullopt;
    return result;
}

TimestampSynchronizer::TimestampSynchronizer(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {
    // CLOCK_MONOTONIC already counts nanoseconds: the timebase is 1/1.
    timebaseInfo_ = TimebaseInfo{1, 1};
}

TimestampSynchronizer& TimestampSynchronizer::shared() {
    static TimestampSynchronizer instance;
    return instance;
}

uint64_t TimestampSynchronizer::hostTicksNow() const {
    auto now = clock_->now().count();
    return now < 0 ? 0 : static_cast<uint64_t>(now);
}

uint64_t TimestampSynchronizer::nanoseconds(uint64_t ticks) const {
    return ticks * timebaseInfo_.numerator / timebaseInfo_.denominator;
}

void TimestampSynchronizer::initializeEpoch() {
    std::lock_guard guard(lock_);
    epoch_ = RecordingEpoch{hostTicksNow(), clock_->hostTime(), std::chrono::system_clock::now()};
}

void TimestampSynchronizer::resetEpoch() {
    std::lock_guard guard(lock_);
    epoch_.reset();
    totalPauseDuration_ = MediaTime::zero();
    epochOffset_ = MediaTime::zero();
    pauseStartTime_.reset();
    resumePresentationTime_.reset();
    sourceEpochs_.clear();
    audioCaptureTimelines_.clear();
}

bool TimestampSynchronizer::isInitialized() const {
    std::lock_guard guard(lock_);
    return epoch_.has_value();
}

std::optional<RecordingEpoch> TimestampSynchronizer::currentEpoch() const {
    std::lock_guard guard(lock_);
    return epoch_;
}

void TimestampSynchronizer::recordPauseStart() {
    std::lock_guard guard(lock_);
    if (pauseStartTime_) {
        logWarning("TimestampSynchronizer", "Warning: Pause already started");
        return;
    }
    pauseStartTime_ = clock_->hostTime();
    logInfo("TimestampSynchronizer", "Pause started at: {}s", number(pauseStartTime_->seconds()));
}

void TimestampSynchronizer::recordPauseEnd() {
    std::lock_guard guard(lock_);
    if (!pauseStartTime_) {
        logWarning("TimestampSynchronizer", "Warning: No pause to end");
        return;
    }
    MediaTime duration = clock_->hostTime() - *pauseStartTime_;
    totalPauseDuration_ = totalPauseDuration_ + duration;
    pauseStartTime_.reset();
    if (epoch_)
        resumePresentationTime_ =
            clock_->hostTime() - epoch_->cmTimeAtStart + epochOffset_ - totalPauseDuration_;
    logInfo("TimestampSynchronizer", "Pause ended. Duration: {}s, Total pause time: {}s",
            number(duration.seconds()), number(totalPauseDuration_.seconds()));
}

bool TimestampSynchronizer::isPaused() const {
    std::lock_guard guard(lock_);
    return pauseStartTime_.has_value();
}

MediaTime TimestampSynchronizer::totalPauseTime() const {
    std::lock_guard guard(lock_);
    return totalPauseDuration_;
}

MediaTime TimestampSynchronizer::epochOffset() const {
    std::lock_guard guard(lock_);
    return epochOffset_;
}

MediaTime TimestampSynchronizer::presentationTime(const MediaTime& pts) {
    std::optional<RecordingEpoch> epoch;
    {
        std::lock_guard guard(lock_);
        epoch = epoch_;
    }
    if (!epoch) {
        std::lock_guard guard(lock_);
        if (!epoch_) {
            epoch_ = RecordingEpoch{hostTicksNow(), pts, std::chrono::system_clock::now()};
            logInfo("TimestampSynchronizer", "Auto-initialized epoch with first frame PTS: {}s",
                    number(pts.seconds()));
        }
        epoch = epoch_;
    }
    MediaTime offset, pause;
    {
        std::lock_guard guard(lock_);
        offset = epochOffset_;
        pause = totalPauseDuration_;
    }
    MediaTime relative = pts - epoch->cmTimeAtStart;
    MediaTime adjusted = relative + offset;
    MediaTime result = adjusted - pause;

    if (pause.seconds() > 0) {
        logDebug("TimestampSynchronizer", "🔍 DEBUG: correctedPTS={:.3f}s - pauseTime={:.3f}s = {:.3f}s",
                 adjusted.seconds(), pause.seconds(), result.seconds());
    }
    if (result.seconds() < 0) {
        logWarning("TimestampSynchronizer",
                   "⚠️ Negative timestamp after pause adjustment ({}s), using corrected "
                   "PTS",
                   number(result.seconds()));
        if (adjusted.seconds() < 0) {
            logWarning("TimestampSynchronizer",
                       "⚠️ Corrected PTS is also negative ({}s) — clamping to zero. "
                       "Source PTS is likely "
                       "in the wrong clock domain (epoch subtracted twice).",
                       number(adjusted.seconds()));
            return MediaTime::zero();
        }
        return adjusted;
    }
    if (result.seconds() > kOneDaySeconds) {
        logWarning("TimestampSynchronizer",
                   "WARNING: Suspicious PTS - original: {}s, epoch: {}s, pause: {}s, final: "
                   "{}s",
                   number(pts.seconds()), number(epoch->cmTimeAtStart.seconds()), number(pause.seconds()),
                   number(result.seconds()));
    }
    return result;
}

MediaTime TimestampSynchronizer::presentationTime(const MediaTime& pts, const std::string& source) {
    MediaTime sourceEpoch;
    {
        std::lock_guard guard(lock_);
        auto found = sourceEpochs_.find(source);
        if (found == sourceEpochs_.end()) {
            found = sourceEpochs_.emplace(source, pts).first;
            logInfo("TimestampSynchronizer", "✅ Initialized epoch for source '{}': {}s", source,
                    number(pts.seconds()));
        }
        sourceEpoch = found->second;
    }
    MediaTime pause;
    {
        std::lock_guard guard(lock_);
        pause = totalPauseDuration_;
    }
    MediaTime relative = pts - sourceEpoch;
    MediaTime result = relative - pause;
    if (result.seconds() < 0) {
        logWarning("TimestampSynchronizer",
                   "⚠️ Negative timestamp for source '{}': {}s after pause adjustment, "
                   "using "
                   "epoch-adjusted PTS",
                   source, number(result.seconds()));
        return relative.seconds() >= 0 ? relative : MediaTime::zero();
    }
    if (result.seconds() > kOneDaySeconds) {
        logWarning("TimestampSynchronizer",
                   "⚠️ Suspicious timestamp for source '{}': {}s (original: {}s, epoch: "
                   "{}s, pause: {}s)",
                   source, number(result.seconds()), number(pts.seconds()), number(sourceEpoch.seconds()),
                   number(pause.seconds()));
    }
    return result;
}

std::optional<MediaTime> TimestampSynchronizer::captureAlignedAudioTime(const MediaTime& pts,
                                                                        const std::string& source) {
    std::lock_guard guard(lock_);
    if (!epoch_ || pauseStartTime_) return std::nullopt;
    MediaTime recordingTime = currentRecordingTimeLocked();
    auto& timeline = audioCaptureTimelines_[source];
    return timeline.presentationTime(pts, recordingTime, totalPauseDuration_);
}

std::optional<MediaTime> TimestampSynchronizer::unpausedPresentationTime(const MediaTime& pts) {
    {
        // Compared before presentationTime's fallback for negative times, which would move the
        // sample back after the resume.
        std::lock_guard guard(lock_);
        if (pauseStartTime_) return std::nullopt;
        if (epoch_ && resumePresentationTime_ &&
            pts - epoch_->cmTimeAtStart + epochOffset_ - totalPauseDuration_ < *resumePresentationTime_)
            return std::nullopt;
    }
    return presentationTime(pts);
}

std::optional<MediaTime> TimestampSynchronizer::validateAdjusted(const MediaTime& adjusted,
                                                                 const MediaTime& original) const {
    double seconds = adjusted.seconds();
    if (!(seconds >= 0) || seconds > kOneDaySeconds) {
        logError("TimestampSynchronizer", "ERROR: Invalid adjusted PTS: {}s (original: {}s) - returning nil",
                 number(seconds), number(original.seconds()));
        return std::nullopt;
    }
    return adjusted;
}

std::optional<MediaTime> TimestampSynchronizer::adjustedPresentationTime(const MediaTime& pts) {
    return validateAdjusted(presentationTime(pts), pts);
}

std::shared_ptr<VideoFrame> TimestampSynchronizer::adjustedSampleBuffer(const VideoFrame& frame) {
    auto adjusted = adjustedPresentationTime(frame.pts);
    if (!adjusted) return nullptr;
    if (frame.data(0) == nullptr) {
        logError("TimestampSynchronizer", "ERROR: Sample buffer data not ready - returning nil");
        return nullptr;
    }
    if (frame.width() <= 0 || frame.height() <= 0) {
        logError("TimestampSynchronizer", "ERROR: No format description - returning nil");
        return nullptr;
    }
    if (!frame.pts.isNumeric() || !adjusted->isNumeric()) {
        logError("TimestampSynchronizer", "ERROR: Failed to retime sample buffer - returning nil");
        return nullptr;
    }
    auto copy = VideoFrame::make(frame.format(), frame.width(), frame.height());
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        int rows = plane == 0 ? frame.height() : (frame.height() + 1) / 2;
        int bytes = std::min(frame.stride(plane), copy->stride(plane));
        for (int row = 0; row < rows; ++row) {
            std::memcpy(copy->data(plane) + static_cast<size_t>(row) * copy->stride(plane),
                        frame.data(plane) + static_cast<size_t>(row) * frame.stride(plane),
                        static_cast<size_t>(bytes));
        }
    }
    copy->setFullRange(frame.fullRange());
    copy->pts = *adjusted;
    copy->duration = frame.duration;
    return copy;
}

std::optional<AudioBuffer> TimestampSynchronizer::adjustedSampleBuffer(const AudioBuffer& buffer) {
    auto adjusted = adjustedPresentationTime(buffer.pts);
    if (!adjusted) return std::nullopt;
    if (buffer.format.channels <= 0 || !(buffer.format.sampleRate > 0)) {
        logError("TimestampSynchronizer", "ERROR: No format description - returning nil");
        return std::nullopt;
    }
    if (!buffer.pts.isNumeric() || !adjusted->isNumeric()) {
        logError("TimestampSynchronizer", "ERROR: Failed to retime sample buffer - returning nil");
        return std::nullopt;
    }
    AudioBuffer copy = buffer;
    copy.pts = *adjusted;
    return copy;
}

MediaTime TimestampSynchronizer::currentPresentationClockTime() const {
    std::optional<RecordingEpoch> epoch;
    MediaTime offset, pause;
    {
        std::lock_guard guard(lock_);
        epoch = epoch_;
        offset = epochOffset_;
        pause = totalPauseDuration_;
    }
    if (!epoch) return MediaTime::invalid();
    return clock_->hostTime() - epoch->cmTimeAtStart + offset - pause;
}

MediaTime TimestampSynchronizer::currentRecordingTime() const {
    std::lock_guard guard(lock_);
    return currentRecordingTimeLocked();
}

MediaTime TimestampSynchronizer::currentRecordingTimeLocked() const {
    if (!epoch_) return MediaTime::zero();
    uint64_t now = hostTicksNow();
    uint64_t elapsed = now >= epoch_->hostTimeAtStart ? now - epoch_->hostTimeAtStart : 0;
    double seconds = static_cast<double>(nanoseconds(elapsed)) / 1e9;
    return MediaTime::fromSeconds(seconds, kRecordingTimescale) - totalPauseDuration_;
}

double TimestampSynchronizer::elapsedSeconds() const {
    std::lock_guard guard(lock_);
    return currentRecordingTimeLocked().seconds();
}

MediaTime TimestampSynchronizer::cmTime(uint64_t hostTime) const {
    std::optional<RecordingEpoch> epoch;
    {
        std::lock_guard guard(lock_);
        epoch = epoch_;
    }
    if (!epoch) return MediaTime(static_cast<int64_t>(nanoseconds(hostTime)), 1'000'000'000);
    if (hostTime < epoch->hostTimeAtStart) return MediaTime::zero();
    double seconds = static_cast<double>(nanoseconds(hostTime - epoch->hostTimeAtStart)) / 1e9;
    return MediaTime::fromSeconds(seconds, kRecordingTimescale);
}

void TimestampSynchronizer::correctDrift(double driftSeconds) {
    std::lock_guard guard(lock_);
    if (!(std::fabs(driftSeconds) > 0.05)) {
        logInfo("TimestampSynchronizer", "Drift too small to correct: {}s", number(driftSeconds));
        return;
    }
    double clamped = std::clamp(driftSeconds, -0.5, 0.5);
    epochOffset_ = epochOffset_ + MediaTime::fromSeconds(clamped, 600);
    logInfo("TimestampSynchronizer", "✅ Drift corrected: {:.3f}s, total offset: {:.3f}s", clamped,
            epochOffset_.seconds());
}

}  // namespace doziv
