#pragma once
// The recording session controller: one long-lived object that runs one session at a time, owns the
// capture sources, the master writer and the session state, and publishes status and events.
// Each area's members are implemented in their own source file (RecordingCoordinator+<Area>.cpp).
#include "Audio/MicrophoneSilenceTracker.h"
#include "Audio/PCMAudioContinuityWriter.h"
#include "Audio/SimpleAudioMixer.h"
#include "Coordinator/DriftMonitor.h"
#include "Coordinator/LifecycleGate.h"
#include "Coordinator/RecordingEnvironment.h"
#include "Coordinator/RecordingSalvagePolicy.h"
#include "Coordinator/RecordingSessionStateMachine.h"
#include "Models/PIPConfiguration.h"
#include "Models/RecordingConfiguration.h"
#include "Models/RecordingError.h"
#include "Models/RecordingMetrics.h"
#include "Models/RecordingSessionEvent.h"
#include "Models/RecordingSessionInfo.h"
#include "Models/RecordingStatus.h"
#include "Protocols/AudioCaptureService.h"
#include "Protocols/CameraCaptureService.h"
#include "Protocols/RecordingCoordinatorService.h"
#include "Protocols/ScreenCaptureService.h"
#include "Utilities/Clock.h"
#include "Utilities/Geometry.h"
#include "Utilities/MediaTime.h"
#include "Utilities/SerialQueue.h"
#include "Utilities/Storage/RecordingProjectOperations.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "Video/AssetWriter.h"
#include "Video/AudioBuffer.h"
#include "Video/TimestampSynchronizer.h"
#include "Video/VideoEncoderSettings.h"
#include "Video/VideoFrame.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

namespace doziv {

class InteractionSession;

class UserDefaults;

class RecordingCoordinator : public RecordingCoordinatorService,
                             public std::enable_shared_from_this<RecordingCoordinator> {
public:
    using Path = std::filesystem::path;

    // MARK: - Replaceable collaborators

    using MasterWriterInput = doziv::MasterWriterInput;
    using MasterWriter = doziv::MasterWriter;
    using CameraSidecar = doziv::CameraSidecar;
    using SystemAudioSource = doziv::SystemAudioSource;
    using DiskSpace = doziv::DiskSpace;
    using Environment = RecordingEnvironment;

    // Thrown when the starting task was cancelled at one of its cancellation checks.
    class CancellationError : public Error {
    public:
        CancellationError() : Error("The operation was cancelled.") {}
    };

    // An engine error without a platform error to pass on (domain "DozivRuvozodu", code -1).
    class EngineError : public Error {
    public:
        static constexpr const char* domain = "DozivRuvozodu";
        explicit EngineError(const std::string& description) : Error(description) {}
        int code() const { return -1; }
    };

    // The session's hold on the project being recorded.
    struct RecordingStorageSession {
        RecordingProjectOperations::LeaseHandle lease;
        std::optional<RecordingProjectStorage::Reference> reference;
        std::string id;
        bool studioMode = false;
    };

    // A screen frame queued for the writer and the time it is written at.
    struct PendingFrame {
        std::shared_ptr<VideoFrame> sampleBuffer;
        MediaTime presentationTime;
    };

    static constexpr double staleLifecycleSeconds = 30.0;

    // MARK: - Construction (RecordingCoordinator.cpp)

    static std::shared_ptr<RecordingCoordinator> make();
    static std::shared_ptr<RecordingCoordinator> make(Environment environment);
    ~RecordingCoordinator() override;
    RecordingCoordinator(const RecordingCoordinator&) = delete;
    RecordingCoordinator& operator=(const RecordingCoordinator&) = delete;

    // MARK: - Published state

    RecordingStatus status() const override;
    RecordingSessionState sessionState() const { return stateMachine.state(); }
    std::optional<Path> lastZoomSidecarURL() const;
    std::optional<Path> lastCameraSidecarURL() const;
    void setLastCameraSidecarURL(std::optional<Path> url);
    std::string microphoneCaptureBackend() const;
    bool hasFinalizableWriter() const;
    // Frames left in the writer queue at the last stop (drained or cleared).
    int64_t lastStopPendingFrameCount() const { return lastStopPendingFrameCount_.load(); }

    // MARK: - Callbacks

    using SessionEventCallback = std::function<void(const RecordingSessionEvent&)>;
    using DriftWarningCallback = std::function<void(const DriftMonitor::DriftEvent&)>;

    StatusCallback onStatusChange() const override;
    void setOnStatusChange(StatusCallback callback) override;
    ErrorCallback onError() const override;
    void setOnError(ErrorCallback callback) override;
    SessionEventCallback onSessionEvent() const;
    void setOnSessionEvent(SessionEventCallback callback);
    DriftWarningCallback onDriftWarning() const;
    void setOnDriftWarning(DriftWarningCallback callback);
    std::function<void()> onCameraSidecarFailure() const;
    void setOnCameraSidecarFailure(std::function<void()> callback);
    using HUDMessageCallback = std::function<void(const std::string& message, const std::string& icon)>;
    void setOnFocusZoomHUDMessage(HUDMessageCallback callback);
    // Heard when the screen stream could not re-apply its exclusions and overlays must be composed.
    void setOnOverlayCompositionFallback(std::function<void()> callback);

    // MARK: - Service

    std::future<void> startRecording(const RecordingConfiguration& configuration) override;
    std::future<Path> stopRecording() override;
    std::future<PermissionResult> requestAllPermissions() override;

    // The same operations on the calling thread (the engine host and tests use these).
    void performStartRecording(const RecordingConfiguration& configuration, std::stop_token stopToken = {});
    Path performStopRecording();

    // MARK: - Live controls (RecordingCoordinator+LiveControls.cpp)

    void setMicrophoneMuted(bool muted);
    bool getMicrophoneMuted() const;
    void resetMicrophoneMuteForNewSession();
    bool isCameraCaptureEnabled() const;
    void enableCameraCapture();
    void disableCameraCapture();
    PermissionResult performRequestAllPermissions();
    void updatePIPConfiguration(const PIPConfiguration& configuration);
    void setLiveConfigProvider(std::function<std::optional<PIPConfiguration>()> provider);
    void updateCompositorScreenSize(double width, double height);
    // Focus-zoom delegate entry points (main thread).
    void focusZoomDidUpdateSourceRect(const Rect& rect);
    void focusZoomDidChangeState(const std::string& state);
    void focusZoomShowHUDMessage(const std::string& message, const std::string& icon);
    void applyPendingSourceRectIfIdle();

    // MARK: - Partial output and clean-up (RecordingCoordinator+Cleanup.cpp)

    void removePartialOutputFile(const std::optional<Path>& url);
    void cleanup(bool preserveCrashMarker);
    void settleStateAfterStopIfStranded();

    // MARK: - Managed storage (RecordingCoordinator+Storage.cpp)

    void finishManagedStorage(const Path& url, const std::optional<RecordingStorageSession>& session);
    // The interaction feeds of a studio-mode recording (RecordingCoordinator+Interaction.cpp).
    void startInteractionSession(const RecordingConfiguration& configuration, const Path& outputURL);
    void finishInteractionSession(const Path& outputURL);
    void cancelInteractionSession();
    std::shared_ptr<InteractionSession> currentInteractionSession();
    void markManagedRecovery(const std::optional<RecordingStorageSession>& session);
    // A finish completion whose session the coordinator no longer holds settles only its own project:
    // nullopt while `session` is still the current one, else whether its master was kept as ready
    // (false: the project was marked for recovery).
    std::optional<bool> settleCompletionOfReplacedSession(
        const std::shared_ptr<MasterWriter>& writer, const Path& outputURL,
        const std::optional<RecordingStorageSession>& session, bool timedOut);
    void settleCancelledManagedStorage(const std::optional<RecordingStorageSession>& session,
                                       const std::shared_ptr<CameraSidecar>& cameraSidecar);
    static void logSessionMetrics(const RecordingMetrics& metrics);

    // MARK: - Audio sample utilities (RecordingCoordinator+AudioUtilities.cpp)

    static void silenceSampleBuffer(AudioBuffer& buffer);
    static AudioBuffer& applySampleBufferGain(AudioBuffer& buffer, float gain);
    static std::string fourCCString(uint32_t code);
    void reportPerformanceMetricsIfNeeded(int64_t currentFrameCount);

    // MARK: - Lifecycle flag (one lifecycle operation at a time; see LifecycleGate)
    std::optional<uint64_t> beginLifecycleOperation(const char* staleLogLine);
    void endLifecycleOperation(uint64_t token);
    std::optional<uint64_t> tryBeginLifecycleOperation();
    bool isLifecycleOperationInProgress() const;
    // Test seam: the flag as held by another operation that took it at `startTime` with `token`.
    void holdLifecycleFlagForTesting(std::chrono::nanoseconds startTime, uint64_t token);

    // MARK: - Microphone path (RecordingCoordinator+MicrophonePath.cpp)

    void scheduleMicSilenceWatchdog();
    void reportMicSilenceAtStopIfNeeded();

    // MARK: - Pause, resume, restart and forced clean-up (RecordingCoordinator+PauseResume.cpp)

    std::future<void> pauseRecording();
    std::future<void> resumeRecording();
    // Throws the running take away and starts afresh with `configuration`.
    std::future<void> restartRecording(const RecordingConfiguration& configuration);
    void performPauseRecording();
    void performResumeRecording();
    void performRestartRecording(const RecordingConfiguration& configuration, std::stop_token stopToken = {});
    // Stops everything, abandons the writer and releases the session; never throws.
    void forceCleanup();
    // Returns once every block queued on the writer queue before it has run.
    void drainWriterQueue();

    // MARK: - Cancel (RecordingCoordinator+Cancel.cpp)

    std::future<void> cancelRecording();
    void performCancelRecording();
    // Cancels `writer` only while its output still lies where the session's storage expects it.
    void cancelWriterIfStorageIsOwned(const std::shared_ptr<MasterWriter>& writer);
    // The same for the current writer, on the writer queue, so no append runs beside it.
    void cancelCurrentWriterIfStorageIsOwned();

    // MARK: - Graceful stop (RecordingCoordinator+GracefulStop.cpp)

    // Never fails: the finished master, or nullopt when there was nothing to stop, nothing playable
    // came out, or the finish ran out of time (the session then stays finalizing for recovery).
    std::future<std::optional<Path>> stopRecordingGracefully();
    std::optional<Path> performStopRecordingGracefully();

    // MARK: - Termination and capture-failure stop requests (RecordingCoordinator+Termination.cpp)

    static constexpr double shutdownFinalizationBudget = 930.0;
    enum class ShutdownDisposition { wait, stopGracefully, ready };
    // True once nothing is left to finish; false when the budget ran out (the loop goes on alone).
    std::future<bool> finalizeForApplicationTermination();
    bool performFinalizeForApplicationTermination();
    // The operation's result, or false when `timeout` (fired through `scheduleAfter`) came first.
    // The operation runs on its own thread and may outlive the call.
    static bool waitForShutdown(
        std::chrono::nanoseconds timeout, std::function<bool()> operation,
        const std::function<void(std::chrono::nanoseconds, std::function<void()>)>& scheduleAfter);
    ShutdownDisposition shutdownDisposition() const;
    // Asks the application, once per session, to stop a recording whose screen capture failed for good.
    void requestCaptureFailureStop(const std::string& reason);

public:
    const Environment& environment() const { return environment_; }

private:
    explicit RecordingCoordinator(Environment environment);
    static void installDefaultEnvironment(Environment& environment);
    void setupCallbacks();

    // The microphone and system-audio entry: counting, silence checks, mute and gain, then the mixer
    // or the writer.
    void receiveMicrophoneAudio(const AudioBuffer& buffer);
    void receiveSystemAudio(const AudioBuffer& buffer);
    void setupAudioCaptureCallbacks();

    // MARK: Publication
    void updateStatus(const std::function<void(RecordingStatus&)>& mutation);
    void publishStatus(const RecordingStatus& snapshot);
    void sendEvent(const RecordingSessionEvent& event);
    void handleError(std::exception_ptr error);
    void traceState(const std::string& tag, const char* file, int line);
    UserDefaults& defaults() const;

    // MARK: Start blocks
    void setupMasterWriter(const RecordingConfiguration& configuration);
    AudioOutputSettings createAudioSettings(const RecordingConfiguration& configuration);
    void createAudioCaptureManager(const RecordingConfiguration& configuration);
    void startCaptureSources(const RecordingConfiguration& configuration);
    ScreenCaptureConfiguration makeScreenCaptureConfiguration(
        const RecordingConfiguration& configuration) const;
    void startCameraSidecarIfNeeded(const RecordingConfiguration& configuration);
    void startSystemAudioCapture(const RecordingConfiguration& configuration);
    // Every end of a session calls it; idempotent.
    void stopSystemAudioCapture();
    void cleanupAfterError();
    void checkConfigurationSupported(const RecordingConfiguration& configuration) const;

    // MARK: Stop blocks
    Path runNormalStop();
    Path runErrorStateStop();
    Path finishWriter(const std::shared_ptr<MasterWriter>& writer, const Path& outputURL,
                      const std::optional<RecordingStorageSession>& session);
    enum class ErrorStateFinalizeOutcomeKind { finalized, notAttempted, failed, timedOut };
    struct ErrorStateFinalizeOutcome {
        ErrorStateFinalizeOutcomeKind kind;
        Path url;
    };
    ErrorStateFinalizeOutcome finalizeStillWritingWriterAfterError();
    void markInputsFinished();
    // Ends the writer's session at the recording clock's now: what the sources and the mixer's flush
    // still deliver, timed after it, is not written.
    void endWriterSessionAtStop();
    void stopSourcesForStop();
    void onWriterQueueSync(const std::function<void()>& work);
    [[noreturn]] void failStop(const std::string& underlying, const Path& outputURL, const char* logLine,
                               bool removePartial);
    double recordedDuration() const;

    // MARK: Graceful stop blocks
    std::optional<Path> runGracefulStop();
    std::optional<Path> runGracefulErrorStateStop();
    bool anyInputReadyForMoreMediaData() const;

    // MARK: Microphone path helpers
    void addStatusLine(const std::string& line);
    void removeStatusLines(const std::string& prefix);
    std::string microphoneFallbackReason() const;

public:
    // MARK: - Shared session members (both halves of the class use these)

    std::shared_ptr<Clock> clock;

    // Capture sources.
    std::shared_ptr<AudioCaptureService> audioCaptureManager;
    std::shared_ptr<ScreenCaptureService> screenCaptureManager;
    std::shared_ptr<CameraCaptureService> cameraCaptureManager;
    std::shared_ptr<SystemAudioSource> systemAudioSource;  // under systemAudioSourceLock
    std::mutex systemAudioSourceLock;
    std::shared_ptr<TimestampSynchronizer> timestampSynchronizer;
    DriftMonitor driftMonitor;
    RecordingSessionStateMachine stateMachine;
    MicrophoneSilenceTracker micSilenceTracker{3.0, 2.0};
    std::atomic<bool> systemAudioAvailable{true};

    // Writer and inputs: created by the start, released by the clean-up, used on writerQueue.
    std::shared_ptr<MasterWriter> assetWriter;
    std::shared_ptr<MasterWriterInput> videoInput;
    std::shared_ptr<MasterWriterInput> cameraInput;
    std::shared_ptr<MasterWriterInput> microphoneAudioInput;
    std::shared_ptr<MasterWriterInput> systemAudioInput;
    std::shared_ptr<MasterWriterInput> mixedAudioInput;
    std::shared_ptr<SimpleAudioMixer> simpleAudioMixer;
    std::unique_ptr<PCMAudioContinuityWriter> microphoneContinuity;
    std::unique_ptr<PCMAudioContinuityWriter> systemAudioContinuity;
    // Guards the writer pointer fields against readers off writerQueue (status, traces).
    mutable std::mutex writerFieldsLock;

    // Status.
    mutable std::mutex statusLock;
    RecordingStatus status_;
    bool hasRequestedCaptureFailureStop = false;           // under statusLock
    bool hasRequestedWriterFailureStop = false;            // under statusLock
    std::optional<Rect> windowContentRectInOutputPixels_;  // under statusLock

    LifecycleGate lifecycleGate;

    // Camera sidecar.
    mutable std::mutex cameraSidecarLock;
    std::shared_ptr<CameraSidecar> cameraSidecarWriter_;
    std::optional<Path> lastCameraSidecarURL_;
    std::function<void()> onCameraSidecarFailure_;

    // Camera overlay.
    std::mutex cameraBufferLock;
    std::shared_ptr<VideoFrame> latestCameraBuffer;
    bool pipEnabled = false;

    // Microphone watchdog.
    mutable std::mutex micSampleCountLock;
    int64_t micSampleCount = 0;
    int64_t micWatchdogGeneration = 0;
    bool micWatchdogReportedNoSamples = false;
    std::atomic<int64_t> systemSampleCount{0};

    // The screen frames waiting for the writer (at most a few; oldest first).
    std::mutex frameQueueLock;
    std::deque<PendingFrame> pendingFrames;

    mutable std::mutex micMuteLock;
    bool isMicrophoneMuted_ = false;
    mutable std::mutex cameraCaptureEnabledLock;
    bool isCameraCaptureEnabled_ = true;

    // Session state (set by the start, used on writerQueue, reset by the clean-up).
    std::optional<RecordingConfiguration> currentConfiguration;
    std::optional<RecordingSessionInfo> sessionInfo;
    std::optional<RecordingStorageSession> recordingStorageSession;
    std::map<std::string, RecordingProjectStorage::Reference> originalStorageReferences;
    bool sessionStarted = false;
    std::optional<MediaTime> sessionStartTime;
    std::mutex interactionSessionLock;
    std::shared_ptr<InteractionSession> interactionSession;
    std::optional<MediaTime> firstVideoPTS;
    MediaTime lastVideoTime = MediaTime::zero();
    MediaTime lastMicAudioTime = MediaTime::zero();
    MediaTime lastSystemAudioTime = MediaTime::zero();
    MediaTime lastCameraTime = MediaTime::zero();
    std::optional<MediaTime> pauseTimestamp;
    std::atomic<bool> isPausedState{false};
    std::atomic<bool> effectiveCaptureMic{false};
    std::atomic<bool> effectiveCaptureSystemAudio{false};
    std::atomic<bool> effectiveCaptureScreen{false};
    std::atomic<bool> effectiveCaptureCamera{false};
    int cameraWidth = 1280;
    int cameraHeight = 720;
    uint64_t cameraFrameCounter = 0;
    std::atomic<int64_t> droppedFrameCount{0};
    std::atomic<int64_t> writerNotReadyCount{0};
    std::atomic<int64_t> pixelBufferFailureCount{0};
    std::atomic<int64_t> pacedFrameCount{0};
    int64_t lastMetricsReportFrame = 0;
    int64_t lastMetricsWrittenCount = 0;
    int64_t lastMetricsDroppedCount = 0;
    static constexpr int64_t metricsReportInterval = 30;
    RecordingMetrics sessionMetrics;
    std::atomic<bool> hasThrownStopError{false};
    std::atomic<bool> hasRequestedDiskCriticalStop{false};
    std::set<int> announcedDiskWarningLevels;
    std::optional<std::string> recordingErrorDetails;
    std::optional<std::string> recordingError;
    std::optional<Path> lastZoomSidecarURL_;
    std::optional<Rect> pendingSourceRect;  // main thread only
    bool isApplyingSourceRect = false;      // main thread only

private:
    Environment environment_;
    std::shared_ptr<DiskSpace> diskSpaceMonitor;
    mutable std::mutex callbackLock;
    StatusCallback onStatusChange_;
    ErrorCallback onError_;
    SessionEventCallback onSessionEvent_;
    DriftWarningCallback onDriftWarning_;
    HUDMessageCallback onFocusZoomHUDMessage_;
    std::function<void()> onOverlayCompositionFallback_;
    std::atomic<int64_t> lastStopPendingFrameCount_{0};
    std::atomic<bool> inlineCleanupLogged_{false};

public:
    // MARK: - Per-sample half (screen frames and pacing, audio writes, camera routing, writer failure)
#include "Coordinator/RecordingCoordinator+SamplePaths.inc"

public:
    // MARK: - Resilience (writer failure, source loss, disk and memory pressure)
#include "Coordinator/RecordingCoordinator+Resilience.inc"

public:
    // MARK: - Queues (declared last: destroyed first, so no queued work outlives the members it uses)
    SerialQueue sidecarFlushQueue{"com.doziv.sidecar-flush"};
    SerialQueue writerQueue{"com.doziv.assetwriter"};
};

}  // namespace doziv
