#include "Video/RecoveryController.h"

namespace doziv {

namespace {
const char* describe(RecoveryErrorCode code) {
    switch (code) {
        case RecoveryErrorCode::maxAttemptsExceeded:
            return "Maximum recovery attempts exceeded";
        case RecoveryErrorCode::segmentFinalizationFailed:
            return "Failed to finalize recording segment";
        case RecoveryErrorCode::newWriterCreationFailed:
            return "Failed to create new asset writer";
        case RecoveryErrorCode::inputRebindingFailed:
            return "Failed to rebind writer inputs";
        case RecoveryErrorCode::captureRestartFailed:
            return "Failed to restart capture";
    }
    return "";
}
}  // namespace

RecoveryError::RecoveryError(RecoveryErrorCode code) : TypedError(code, describe(code)) {}

std::string RecoveryState::errorDescription() const {
    if (!error) return {};
    return errorText(error, "unknown error");
}

RecoveryController::RecoveryController(std::filesystem::path baseOutputURL, std::string fileType)
    : baseOutputURL_(std::move(baseOutputURL)), fileType_(std::move(fileType)) {}

std::filesystem::path RecoveryController::segmentURL(int64_t segmentNumber) const {
    if (segmentNumber == 0) return baseOutputURL_;
    // A base without an extension gives names without a trailing dot.
    return baseOutputURL_.parent_path() /
           (baseOutputURL_.stem().string() + "_segment" + std::to_string(segmentNumber) +
            baseOutputURL_.extension().string());
}

void RecoveryController::enter(RecoveryState state) {
    recoveryState_ = state;
    if (onRecoveryStateChanged_) onRecoveryStateChanged_(recoveryState_);
}

RecordingSegment RecoveryController::createInitialSegment(MediaTime startTime) {
    std::lock_guard g(segmentLock_);
    currentSegmentNumber_ = 0;
    RecordingSegment segment(0, baseOutputURL_, startTime);
    segments_ = {segment};
    if (onSegmentCreated_) onSegmentCreated_(segment);
    return segment;
}

RecordingSegment RecoveryController::createNewSegment(MediaTime startTime) {
    enter({RecoveryState::Kind::creatingNewSegment, nullptr});
    std::lock_guard g(segmentLock_);
    ++currentSegmentNumber_;
    RecordingSegment segment(currentSegmentNumber_, segmentURL(currentSegmentNumber_), startTime);
    segments_.push_back(segment);
    if (onSegmentCreated_) onSegmentCreated_(segment);
    return segment;
}

void RecoveryController::finalizeCurrentSegment(MediaTime endTime, int64_t videoFrames,
                                                int64_t audioSamples) {
    enter({RecoveryState::Kind::finalizingSegment, nullptr});
    std::lock_guard g(segmentLock_);
    if (currentSegmentNumber_ < 0 || currentSegmentNumber_ >= static_cast<int64_t>(segments_.size())) return;
    auto& segment = segments_[static_cast<size_t>(currentSegmentNumber_)];
    segment.setEndTime(endTime);
    segment.setVideoFramesWritten(videoFrames);
    segment.setAudioSamplesWritten(audioSamples);
    segment.setStatus(RecordingSegment::SegmentStatus::completed);
}

bool RecoveryController::beginRecovery(const RecoveryTrigger&) {
    if (recoveryAttempts_ >= maxRecoveryAttempts) {
        enter({RecoveryState::Kind::failed,
               std::make_exception_ptr(RecoveryError(RecoveryErrorCode::maxAttemptsExceeded))});
        return false;
    }
    ++recoveryAttempts_;
    enter({RecoveryState::Kind::detectingFailure, nullptr});
    return true;
}

void RecoveryController::bufferFrame(Sample sample, bool isVideo) {
    auto& buffer = isVideo ? bufferedVideoFrames_ : bufferedAudioSamples_;
    if (buffer.size() >= bufferLimit) buffer.pop_front();
    buffer.push_back(std::move(sample));
}

RecoveryController::FlushedSamples RecoveryController::flushBuffers() {
    enter({RecoveryState::Kind::flushingBuffers, nullptr});
    FlushedSamples flushed{{bufferedVideoFrames_.begin(), bufferedVideoFrames_.end()},
                           {bufferedAudioSamples_.begin(), bufferedAudioSamples_.end()}};
    bufferedVideoFrames_.clear();
    bufferedAudioSamples_.clear();
    return flushed;
}

void RecoveryController::markRecoveryComplete() {
    enter({RecoveryState::Kind::recovered, nullptr});
    enter({RecoveryState::Kind::idle, nullptr});
}

void RecoveryController::markRecoveryFailed(std::exception_ptr error) {
    enter({RecoveryState::Kind::failed, error});
    if (onRecoveryFailed_) onRecoveryFailed_(error);
}

void RecoveryController::resetRecoveryAttempts() {
    recoveryAttempts_ = 0;
}

std::vector<RecordingSegment> RecoveryController::allSegments() const {
    std::lock_guard g(segmentLock_);
    return segments_;
}

bool RecoveryController::canRecover() const {
    return recoveryAttempts_ < maxRecoveryAttempts;
}

void RecoveryController::setOnRecoveryStateChanged(std::function<void(const RecoveryState&)> callback) {
    onRecoveryStateChanged_ = std::move(callback);
}
void RecoveryController::setOnSegmentCreated(std::function<void(const RecordingSegment&)> callback) {
    onSegmentCreated_ = std::move(callback);
}
void RecoveryController::setOnRecoveryFailed(std::function<void(std::exception_ptr)> callback) {
    onRecoveryFailed_ = std::move(callback);
}

}  // namespace doziv
