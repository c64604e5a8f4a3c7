#pragma once
// The bookkeeping of segmented recording: numbers and names the segment files, keeps their records,
// counts recovery attempts against a fixed limit, holds a few samples while a writer is replaced and
// reports each step. It opens no files and restarts nothing: whoever drives it does, and reports
// its failed steps back with RecoveryError values.
#include "Utilities/Error.h"
#include "Video/AudioBuffer.h"
#include "Video/RecordingSegment.h"
#include "Video/VideoFrame.h"

#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace doziv {

enum class RecoveryErrorCode {
    maxAttemptsExceeded,
    segmentFinalizationFailed,
    newWriterCreationFailed,
    inputRebindingFailed,
    captureRestartFailed
};

class RecoveryError : public TypedError<RecoveryErrorCode> {
public:
    explicit RecoveryError(RecoveryErrorCode code);
};

struct RecoveryState {
    enum class Kind {
        idle,
        detectingFailure,
        flushingBuffers,
        finalizingSegment,
        creatingNewSegment,
        rebindingInputs,
        resumingCapture,
        recovered,
        failed
    };
    Kind kind = Kind::idle;
    std::exception_ptr error;  // the failure, for `failed`
    std::string errorDescription() const;
};

struct RecoveryTrigger {
    enum class Kind { deviceDisconnected, captureStreamFailed, writerFailed, manualRestart };
    enum class DeviceType { camera, microphone, display };
    Kind kind = Kind::manualRestart;
    std::string deviceId;                         // deviceDisconnected
    DeviceType deviceType = DeviceType::display;  // deviceDisconnected
    std::exception_ptr error;                     // captureStreamFailed, writerFailed
};

class RecoveryController {
public:
    using Sample = std::variant<std::shared_ptr<const VideoFrame>, std::shared_ptr<const AudioBuffer>>;
    struct FlushedSamples {
        std::vector<Sample> video;
        std::vector<Sample> audio;
    };
    static constexpr int64_t maxRecoveryAttempts = 3;
    static constexpr size_t bufferLimit = 30;

    RecoveryController(std::filesystem::path baseOutputURL, std::string fileType);

    // Segment N's file: segment 0 is the base file, later ones "<stem>_segment<N><extension>" beside it.
    std::filesystem::path segmentURL(int64_t segmentNumber) const;

    RecordingSegment createInitialSegment(MediaTime startTime);
    RecordingSegment createNewSegment(MediaTime startTime);
    void finalizeCurrentSegment(MediaTime endTime, int64_t videoFrames, int64_t audioSamples);
    bool beginRecovery(const RecoveryTrigger& trigger);
    void bufferFrame(Sample sample, bool isVideo);
    FlushedSamples flushBuffers();
    void markRecoveryComplete();
    void markRecoveryFailed(std::exception_ptr error);
    void resetRecoveryAttempts();
    std::vector<RecordingSegment> allSegments() const;
    bool canRecover() const;
    const std::string& fileType() const { return fileType_; }

    // Set before driving; they run on the driving thread (onSegmentCreated with the segment lock held:
    // it must not call the segment operations).
    void setOnRecoveryStateChanged(std::function<void(const RecoveryState&)> callback);
    void setOnSegmentCreated(std::function<void(const RecordingSegment&)> callback);
    void setOnRecoveryFailed(std::function<void(std::exception_ptr)> callback);

private:
    void enter(RecoveryState state);

    mutable std::mutex segmentLock_;  // guards segments_ and currentSegmentNumber_
    std::vector<RecordingSegment> segments_;
    int64_t currentSegmentNumber_ = 0;
    RecoveryState recoveryState_;
    int64_t recoveryAttempts_ = 0;
    std::deque<Sample> bufferedVideoFrames_, bufferedAudioSamples_;
    const std::filesystem::path baseOutputURL_;
    const std::string fileType_;
    std::function<void(const RecoveryState&)> onRecoveryStateChanged_;
    std::function<void(const RecordingSegment&)> onSegmentCreated_;
    std::function<void(std::exception_ptr)> onRecoveryFailed_;
};

}  // namespace doziv
