#pragma once
// The master writer's side of a recording: the writer queue, the writer and its inputs, the audio mixer
// and continuity writers, the short queue of screen frames the video input could not take, frame pacing
// on a static screen, and the per-sample write paths with their counters. The recording coordinator
// creates one, installs each take's writer in it and hears from it about writer failure and drift.
#include "Audio/PCMAudioContinuityWriter.h"
#include "Audio/SimpleAudioMixer.h"
#include "Coordinator/RecordingEnvironment.h"
#include "Utilities/MediaTime.h"
#include "Utilities/SerialQueue.h"
#include "Video/AudioBuffer.h"
#include "Video/VideoFrame.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

class RecordingCoordinator;
struct ScreenFramePacingPolicy;

class MasterWriterPipeline {
public:
    // A screen frame queued for the writer and the time it is written at.
    struct PendingFrame {
        std::shared_ptr<VideoFrame> sampleBuffer;
        MediaTime presentationTime;
    };
    // The take's write counters as of now.
    struct Counters {
        int64_t droppedFrames = 0;
        int64_t pacedFrames = 0;
        int64_t writerNotReady = 0;
        int64_t pixelBufferFailures = 0;
        int64_t micFormatChanges = 0;
        int64_t cameraFormatChanges = 0;
    };
    // Where the writer's timeline stands (writer queue).
    struct Timeline {
        bool sessionStarted = false;
        std::optional<MediaTime> sessionStartTime;
        std::optional<MediaTime> firstVideoPTS;
        MediaTime lastVideoTime = MediaTime::zero();
        MediaTime lastMicAudioTime = MediaTime::zero();
        MediaTime lastSystemAudioTime = MediaTime::zero();
        MediaTime lastCameraTime = MediaTime::zero();
    };
    // The writer and its tracks as one take uses them.
    struct Tracks {
        std::shared_ptr<MasterWriter> writer;
        std::shared_ptr<MasterWriterInput> video;
        std::shared_ptr<MasterWriterInput> camera;
        std::shared_ptr<MasterWriterInput> microphone;
        std::shared_ptr<MasterWriterInput> systemAudio;
        std::shared_ptr<MasterWriterInput> mixedAudio;
    };

    // A camera frame's format, to notice when it changes mid-take.
    struct CameraFormat {
        PixelFormat format;
        int width;
        int height;
        friend bool operator==(const CameraFormat&, const CameraFormat&) = default;
    };

    static constexpr size_t maxPendingFrames = 5;

    explicit MasterWriterPipeline(RecordingCoordinator& coordinator);
    MasterWriterPipeline(const MasterWriterPipeline&) = delete;
    MasterWriterPipeline& operator=(const MasterWriterPipeline&) = delete;

    SerialQueue& queue() { return writerQueue; }
    // Runs `work` on the writer queue, or at once when already on it.
    void onQueueSync(const std::function<void()>& work);
    // Returns once every block queued before it has run.
    void drain() {
        writerQueue.sync([] {});
    }

    // The take's writer and tracks (set by the start, cleared by the clean-up); any thread.
    Tracks tracks() const;
    void installTracks(Tracks tracks);
    std::shared_ptr<MasterWriter> writer() const;
    std::shared_ptr<SimpleAudioMixer> mixer() const;
    void setMixer(std::shared_ptr<SimpleAudioMixer> mixer);
    // Drops the writer, the tracks and the mixer; returns the mixer so the caller can stop it.
    std::shared_ptr<SimpleAudioMixer> releaseTracks();
    // The end of a take: pacing stopped, tracks released, the timeline and the pause cleared; returns
    // the mixer so the caller can stop it.
    std::shared_ptr<SimpleAudioMixer> endTake();

    // Every per-take value back to a fresh take's: counters, timeline, queue, pacing, continuity.
    void resetForNewRecording();
    Counters counters() const;
    Timeline timeline();
    // The writer's session start, from any thread.
    std::optional<MediaTime> sessionStart() const;
    // Seconds from the writer's session start to the latest written sample.
    double recordedDuration() const;

    // Capture-thread entry points: each hands its sample to the writer queue.
    void handleVideoFrame(std::shared_ptr<VideoFrame> frame);
    void handleMicrophoneAudio(const AudioBuffer& buffer);
    void handleSystemAudio(const AudioBuffer& buffer);
    void handleMixedAudio(const AudioBuffer& buffer);
    // The master in camera-only capture, else the camera sidecar.
    void handleCameraFrame(std::shared_ptr<VideoFrame> frame);
    // The mixer's output for the mixed track (writer queue).
    void writeMixedAudioFromSimpleMixer(const AudioBuffer& buffer);

    // Where a pause began, on the host clock and on the recording timeline.
    struct PauseMark {
        MediaTime hostTime;
        MediaTime recordingTime;
    };
    // Pause gates every intake and the pacing. With a mark, microphone audio captured before the pause
    // but delivered during it is still written, up to the pause.
    void setPaused(bool paused, std::optional<PauseMark> mark = std::nullopt);
    bool isPaused() const { return isPausedState.load(); }
    std::optional<PauseMark> pauseMark() const;

    // The recording time the stop began at: no microphone audio is written past it (writer queue).
    void setAudioStopTime(const MediaTime& time);
    std::optional<MediaTime> audioStopTime() const { return audioStopTime_; }
    // Fills the microphone track with silence up to the stop time; run once the sources have stopped
    // and their last buffers are written (writer queue).
    void bridgeMicrophoneToStop();

    // The screen frames waiting for the video input.
    size_t pendingFrameCount();
    std::vector<MediaTime> pendingFrameTimes();
    void queuePendingFrame(const std::shared_ptr<VideoFrame>& frame, const MediaTime& time);
    // Empties the queue without counting the frames as dropped; returns how many were waiting.
    size_t clearPendingFrames();
    // Drops the oldest waiting frames down to `keep`, counted as dropped; returns how many went.
    int64_t trimPendingFrames(size_t keep);
    // Test seam: a frame left waiting as if the input had refused it, past the queue's limit.
    void holdPendingFrameForTesting(PendingFrame frame);
    // Writes every waiting frame the video input takes now (writer queue); returns how many.
    int drainPendingFrames();

    void startFramePacing();
    void stopFramePacing();
    // True when the writer's session runs or has just been started at `time`; a time that is not
    // numeric or outside 0 … 86400 s is refused (writer queue).
    bool startSessionIfNeeded(const MediaTime& time);
    // Runs the writer-failure shutdown when the writer has failed; true when it has.
    bool checkWriterFailed();

    std::string writerErrorDescription() const;  // "Unknown error" without one
    std::string writerFullErrorText() const;
    int writerStatusNumber() const;
    // True when the log line of this key should be printed: the first few, then every 100th.
    bool shouldLogSample(const std::string& key);

private:
    void setSessionStartTime(std::optional<MediaTime> time);
    void processScreenFrame(const std::shared_ptr<VideoFrame>& frame);
    enum class PendingDrainOutcome { empty, written, kept, discarded, stopIntake };
    PendingDrainOutcome drainOnePendingFrame();
    void writeLiveScreenFrame(const std::shared_ptr<VideoFrame>& frame);
    enum class ScreenFrameKind { live, pending, duplicate };
    bool appendScreenFrame(const std::shared_ptr<VideoFrame>& frame, const MediaTime& time);
    void didWriteScreenFrame(ScreenFrameKind kind, const MediaTime& time,
                             const std::shared_ptr<VideoFrame>& captured);
    std::shared_ptr<VideoFrame> stampWatermark(const std::shared_ptr<VideoFrame>& frame);
    void startFramePacingIfNeeded();
    void framePacingTick();
    // Repeats the last captured frame at `time`; false when it was not written.
    bool writePacingDuplicate(const MediaTime& time);
    // Fills the empty slots between the last written frame and a new frame at `time` with duplicates.
    void fillSlotsBefore(const MediaTime& time);
    void writeMicrophoneAudio(const AudioBuffer& buffer, const MediaTime& time, int64_t sampleNumber,
                              std::optional<MediaTime> limit);
    // Appends through the microphone's continuity writer; false when the input refused it.
    bool appendMicrophone(const AudioBuffer& buffer);
    void writeSystemAudio(AudioBuffer buffer);
    void writeMixedAudio(const AudioBuffer& buffer);
    void writeCameraOnlyFrame(const std::shared_ptr<VideoFrame>& frame, const MediaTime& time);
    void checkForDrift();
    void reportPerformanceMetricsIfNeeded(int64_t currentFrameCount);

    static constexpr int64_t maxWriterNotReadyBeforeWarning = 10;
    static constexpr double headGapAnomalyThresholdSeconds = 0.5;
    static constexpr double driftLogMinInterval = 5;
    static constexpr double driftLogMinChange = 50;
    static constexpr int mixedAudioReadyAttempts = 10;
    static constexpr int64_t metricsReportInterval = 30;

    RecordingCoordinator& coordinator_;

    // Writer and tracks: set by the start, released by the clean-up, used on the writer queue;
    // writerFieldsLock guards them against readers off the queue.
    mutable std::mutex writerFieldsLock;
    std::shared_ptr<MasterWriter> assetWriter;
    std::shared_ptr<MasterWriterInput> videoInput;
    std::shared_ptr<MasterWriterInput> cameraInput;
    std::shared_ptr<MasterWriterInput> microphoneAudioInput;
    std::shared_ptr<MasterWriterInput> systemAudioInput;
    std::shared_ptr<MasterWriterInput> mixedAudioInput;
    std::shared_ptr<SimpleAudioMixer> simpleAudioMixer;
    std::unique_ptr<PCMAudioContinuityWriter> microphoneContinuity;
    std::unique_ptr<PCMAudioContinuityWriter> systemAudioContinuity;

    std::mutex frameQueueLock;
    std::deque<PendingFrame> pendingFrames;  // oldest first

    std::atomic<bool> isPausedState{false};
    mutable std::mutex pauseMarkLock;
    std::optional<PauseMark> pauseMark_;      // under pauseMarkLock
    std::optional<MediaTime> audioStopTime_;  // writer queue
    std::atomic<int64_t> droppedFrameCount{0};
    std::atomic<int64_t> writerNotReadyCount{0};
    std::atomic<int64_t> pixelBufferFailureCount{0};
    std::atomic<int64_t> pacedFrameCount{0};
    int64_t lastMetricsReportFrame = 0;
    int64_t lastMetricsWrittenCount = 0;
    int64_t lastMetricsDroppedCount = 0;

    bool sessionStarted = false;
    mutable std::mutex sessionStartLock;  // guards sessionStartTime for readers off the writer queue
    std::optional<MediaTime> sessionStartTime;
    std::optional<MediaTime> firstVideoPTS;
    MediaTime lastVideoTime = MediaTime::zero();
    MediaTime lastMicAudioTime = MediaTime::zero();
    MediaTime lastSystemAudioTime = MediaTime::zero();
    MediaTime lastCameraTime = MediaTime::zero();

    std::shared_ptr<const ScreenFramePacingPolicy> framePacingPolicy;
    std::shared_ptr<FramePool> duplicateFramePool;
    std::shared_ptr<void> framePacingTimer;
    std::shared_ptr<VideoFrame> lastScreenPixelBuffer;
    std::optional<AudioFormat> lastMicFormatDescription;
    std::atomic<int64_t> micFormatChangeCount{0};
    std::optional<CameraFormat> lastCameraFormatDescription;
    std::atomic<int64_t> cameraFormatChangeCount{0};
    std::shared_ptr<FramePool> cameraOnlyCopyPool;
    double lastDriftLogTime = 0;  // not reset per recording
    double lastLoggedDriftMs = 0;
    // Read by the capture threads; set from the configuration at each start.
    std::atomic<bool> cameraOnlyCapture{false};
    std::atomic<int64_t> cameraRefusedLogCount{0};
    std::map<std::string, int64_t> sampleLogCounts;

    // Declared last: destroyed first, so no queued work outlives the members it uses.
    SerialQueue writerQueue{"com.doziv.assetwriter"};
};

}  // namespace doziv
