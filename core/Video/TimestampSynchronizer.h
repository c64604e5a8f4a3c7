#pragma once
#include "Utilities/Clock.h"
#include "Utilities/MediaTime.h"
#include "Video/AudioBuffer.h"
#include "Video/VideoFrame.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace doziv {

// The recording's start on the three clocks it is read against.
struct RecordingEpoch {
    uint64_t hostTimeAtStart = 0;  // host ticks (nanoseconds of the monotonic clock here)
    MediaTime cmTimeAtStart;       // host-clock time of the start
    std::chrono::system_clock::time_point wallClockAtStart;
};

// The recording clock: every sample lands on one timeline that starts at zero at the recording's
// start and does not advance while paused. One instance per coordinator, shared by reference with the
// capture managers and the camera sidecar writer; every capture thread calls it at once.
class TimestampSynchronizer {
public:
    // Maps one audio source's capture clock onto the recording timeline, anchored at the source's
    // first accepted buffer.
    struct AudioCaptureTimeline {
        struct Anchor {
            MediaTime capture;
            MediaTime recording;
            MediaTime pause;
        };
        std::optional<Anchor> anchor;
        std::optional<MediaTime> presentationTime(const MediaTime& captureTime,
                                                  const MediaTime& recordingTime,
                                                  const MediaTime& totalPauseDuration);
    };

    // Host ticks × numerator ÷ denominator = nanoseconds. The monotonic clock counts nanoseconds.
    struct TimebaseInfo {
        uint32_t numerator = 1;
        uint32_t denominator = 1;
    };

    explicit TimestampSynchronizer(std::shared_ptr<Clock> clock = Clock::system());
    TimestampSynchronizer(const TimestampSynchronizer&) = delete;
    TimestampSynchronizer& operator=(const TimestampSynchronizer&) = delete;

    // A process-wide instance; the recording pipeline makes its own.
    static TimestampSynchronizer& shared();

    void initializeEpoch();
    void resetEpoch();
    bool isInitialized() const;
    std::optional<RecordingEpoch> currentEpoch() const;

    void recordPauseStart();
    void recordPauseEnd();
    bool isPaused() const;
    MediaTime totalPauseTime() const;

    // Sample mappings. A "sample" is anything carrying a capture presentation time.
    MediaTime presentationTime(const MediaTime& samplePTS);
    MediaTime presentationTime(const VideoFrame& frame) { return presentationTime(frame.pts); }
    MediaTime presentationTime(const AudioBuffer& buffer) { return presentationTime(buffer.pts); }
    MediaTime presentationTime(const MediaTime& samplePTS, const std::string& source);
    MediaTime presentationTime(const VideoFrame& frame, const std::string& source) {
        return presentationTime(frame.pts, source);
    }
    MediaTime presentationTime(const AudioBuffer& buffer, const std::string& source) {
        return presentationTime(buffer.pts, source);
    }
    std::optional<MediaTime> captureAlignedAudioTime(const MediaTime& samplePTS, const std::string& source);
    // presentationTime for a source that delivers late: nothing while paused, nor for a sample captured
    // before the latest resume (it belongs to the paused span, or to the recording before it).
    std::optional<MediaTime> unpausedPresentationTime(const MediaTime& samplePTS);
    std::optional<MediaTime> captureAlignedAudioTime(const AudioBuffer& buffer, const std::string& source) {
        return captureAlignedAudioTime(buffer.pts, source);
    }

    // The re-stamped time a sample would get, or nothing when it is out of range (0 … 86400 s).
    // Callers that own the frame exclusively use this to restamp in place without a pixel copy.
    std::optional<MediaTime> adjustedPresentationTime(const MediaTime& samplePTS);
    // A copy of the sample on the recording clock, or nothing (callers then keep the original).
    std::shared_ptr<VideoFrame> adjustedSampleBuffer(const VideoFrame& frame);
    std::optional<AudioBuffer> adjustedSampleBuffer(const AudioBuffer& buffer);

    MediaTime currentPresentationClockTime() const;
    MediaTime currentRecordingTime() const;
    // Only with lock() held.
    MediaTime currentRecordingTimeLocked() const;
    double elapsedSeconds() const;
    // For callers that need a reading consistent with other clock reads (currentRecordingTimeLocked).
    std::mutex& lock() const { return lock_; }

    MediaTime cmTime(uint64_t hostTime) const;
    void correctDrift(double driftSeconds);

    MediaTime epochOffset() const;
    const std::shared_ptr<Clock>& clock() const { return clock_; }

private:
    uint64_t hostTicksNow() const;
    uint64_t nanoseconds(uint64_t ticks) const;
    std::optional<MediaTime> validateAdjusted(const MediaTime& adjusted, const MediaTime& original) const;

    std::optional<RecordingEpoch> epoch_;
    mutable std::mutex lock_;
    TimebaseInfo timebaseInfo_;
    std::shared_ptr<Clock> clock_;
    MediaTime totalPauseDuration_ = MediaTime::zero();
    std::optional<MediaTime> pauseStartTime_;
    std::optional<MediaTime> resumePresentationTime_;  // where the latest resume sits on the timeline
    MediaTime epochOffset_ = MediaTime::zero();
    std::map<std::string, MediaTime> sourceEpochs_;
    std::map<std::string, AudioCaptureTimeline> audioCaptureTimelines_;
};

}  // namespace doziv
