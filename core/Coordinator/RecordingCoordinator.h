#pragma once
// The recording session controller: one long-lived object that runs one take at a time and publishes
// status and events. Behind its operations, the take's own values live in a RecordingSession, the
// writer side in a MasterWriterPipeline and the reactions to failing surroundings in ResilienceMonitors;
// its own area files (RecordingCoordinator+<Area>.cpp) hold the start, the stops and the controls.
#include "Coordinator/DriftMonitor.h"
#include "Coordinator/LifecycleGate.h"
#include "Coordinator/MasterWriterPipeline.h"
#include "Coordinator/MicrophonePath.h"
#include "Coordinator/RecordingCallbacks.h"
#include "Coordinator/RecordingEnvironment.h"
#include "Coordinator/RecordingSession.h"
#include "Coordinator/RecordingSessionStateMachine.h"
#include "Coordinator/ResilienceMonitors.h"
#include "Models/PIPConfiguration.h"
#include "Models/RecordingSessionEvent.h"
#include "Models/RecordingStatus.h"
#include "Protocols/RecordingCoordinatorService.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace doziv {

class InteractionSession;
class StopSequence;
class UserDefaults;

class RecordingCoordinator : public RecordingCoordinatorService,
                             public std::enable_shared_from_this<RecordingCoordinator> {
public:
    using Path = std::filesystem::path;

    using MasterWriterInput = doziv::MasterWriterInput;
    using MasterWriter = doziv::MasterWriter;
    using CameraSidecar = doziv::CameraSidecar;
    using SystemAudioSource = doziv::SystemAudioSource;
    using DiskSpace = doziv::DiskSpace;
    using Environment = RecordingEnvironment;

    // Thrown when the starting task was cancelled at one of its cancellation checks.
    struct CancellationError : Error {
        CancellationError() : Error("The operation was cancelled.") {}
    };
    // An engine error without a platform error to pass on (domain "DozivRuvozodu", code -1).
    struct EngineError : Error {
        static constexpr const char* domain = "DozivRuvozodu";
        explicit EngineError(const std::string& description) : Error(description) {}
        int code() const { return -1; }
    };

    using RecordingStorageSession = doziv::RecordingStorageSession;
    static constexpr double staleLifecycleSeconds = 30.0;

    static std::shared_ptr<RecordingCoordinator> make();
    static std::shared_ptr<RecordingCoordinator> make(Environment environment);
    ~RecordingCoordinator() override;
    RecordingCoordinator(const RecordingCoordinator&) = delete;
    RecordingCoordinator& operator=(const RecordingCoordinator&) = delete;

    RecordingStatus status() const override;
    RecordingSessionState sessionState() const { return stateMachine.state(); }
    std::optional<Path> lastZoomSidecarURL() const;
    std::optional<Path> lastCameraSidecarURL() const;
    void setLastCameraSidecarURL(std::optional<Path> url);
    std::string microphoneCaptureBackend() const;
    bool hasFinalizableWriter() const;
    // Frames left in the writer queue at the last stop (drained or cleared).
    int64_t lastStopPendingFrameCount() const { return lastStopPendingFrameCount_.load(); }

    using SessionEventCallback = RecordingCallbacks::SessionEventCallback;
    using DriftWarningCallback = RecordingCallbacks::DriftWarningCallback;
    using HUDMessageCallback = RecordingCallbacks::HUDMessageCallback;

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
    void setOnFocusZoomHUDMessage(HUDMessageCallback callback);
    // Heard when the screen stream could not re-apply its exclusions and overlays must be composed.
    void setOnOverlayCompositionFallback(std::function<void()> callback);

    std::future<void> startRecording(const RecordingConfiguration& configuration) override;
    std::future<Path> stopRecording() override;
    std::future<PermissionResult> requestAllPermissions() override;

    // The same operations on the calling thread (the engine host and tests use these).
    void performStartRecording(const RecordingConfiguration& configuration, std::stop_token stopToken = {});
    Path performStopRecording();

    // Live controls.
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

    // Partial output and clean-up.
    void removePartialOutputFile(const std::optional<Path>& url);
    void cleanup(bool preserveCrashMarker);
    void settleStateAfterStopIfStranded();

    // One lifecycle operation at a time (see LifecycleGate).
    std::optional<uint64_t> beginLifecycleOperation(const char* staleLogLine);
    void endLifecycleOperation(uint64_t token);
    std::optional<uint64_t> tryBeginLifecycleOperation();
    bool isLifecycleOperationInProgress() const;
    // Test seam: the flag as held by another operation that took it at `startTime` with `token`.
    void holdLifecycleFlagForTesting(std::chrono::nanoseconds startTime, uint64_t token);

    // Pause, resume, restart, forced clean-up and cancel.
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
    std::future<void> cancelRecording();
    void performCancelRecording();
    // Cancels `writer` only while its output still lies where the session's storage expects it.
    void cancelWriterIfStorageIsOwned(const std::shared_ptr<MasterWriter>& writer);
    // The same for the current writer, on the writer queue, so no append runs beside it.
    void cancelCurrentWriterIfStorageIsOwned();

    // Never fails: the finished master, or nullopt when there was nothing to stop, nothing playable
    // came out, or the finish ran out of time (the session then stays finalizing for recovery).
    std::future<std::optional<Path>> stopRecordingGracefully();
    std::optional<Path> performStopRecordingGracefully();

    // Termination and capture-failure stop requests.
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

    const Environment& environment() const { return environment_; }
    // The master writer's queue, tracks, pending frames, pacing and counters.
    MasterWriterPipeline& pipeline() { return *pipeline_; }
    // Source loss, disk space, memory pressure and writer failure.
    ResilienceMonitors& resilience() { return *resilience_; }
    TimestampSynchronizer& synchronizer() { return *timestampSynchronizer; }
    std::optional<MediaTime> pauseStartTime() const;
    // The running take's metrics, else the last ended take's.
    RecordingMetrics metricsSnapshot();
    std::optional<RecordingConfiguration> configuration() const;
    int64_t systemAudioBuffersReceived() const { return microphone_->systemAudioBuffersReceived(); }
    bool captureFailureStopRequested() const;

    // Test seams: a take set up by hand (a fake writer, a forced state) rather than by the start.
    void forceSessionStateForTesting(RecordingSessionState state) { stateMachine.forceState(state); }
    // Changes the status without publishing it, as the write paths' counting would.
    void adjustStatusForTesting(const std::function<void(RecordingStatus&)>& mutation);
    // Adopts `configuration` as the take's and starts the write paths afresh.
    void beginTakeForTesting(const RecordingConfiguration& configuration);
    void setEffectiveCaptureForTesting(std::optional<bool> screen, std::optional<bool> camera);

private:
    explicit RecordingCoordinator(Environment environment);
    static void installDefaultEnvironment(Environment& environment);
    void setupCallbacks();

    void setupAudioCaptureCallbacks();

    void updateStatus(const std::function<void(RecordingStatus&)>& mutation);
    void publishStatus(const RecordingStatus& snapshot);
    void sendEvent(const RecordingSessionEvent& event);
    void handleError(std::exception_ptr error);
    void traceState(const std::string& tag, const char* file, int line);
    void addStatusErrorOnce(const std::string& text);  // unless the same text is there already
    UserDefaults& defaults() const;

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

    // The interaction feeds of a studio-mode recording (RecordingCoordinator+Interaction.cpp).
    void startInteractionSession(const RecordingConfiguration& configuration, const Path& outputURL);
    void finishInteractionSession(const Path& outputURL);
    void cancelInteractionSession();
    std::shared_ptr<InteractionSession> currentInteractionSession();

    std::string microphoneFallbackReason() const;

    std::shared_ptr<Clock> clock;
    std::shared_ptr<AudioCaptureService> audioCaptureManager;
    std::shared_ptr<ScreenCaptureService> screenCaptureManager;
    std::shared_ptr<CameraCaptureService> cameraCaptureManager;
    std::shared_ptr<SystemAudioSource> systemAudioSource;  // under systemAudioSourceLock
    std::mutex systemAudioSourceLock;
    std::shared_ptr<TimestampSynchronizer> timestampSynchronizer;
    DriftMonitor driftMonitor;
    RecordingSessionStateMachine stateMachine;
    std::atomic<bool> systemAudioAvailable{true};

    mutable std::mutex statusLock;
    RecordingStatus status_;
    bool hasRequestedCaptureFailureStop = false;           // under statusLock
    std::optional<Rect> windowContentRectInOutputPixels_;  // under statusLock
    LifecycleGate lifecycleGate;
    mutable std::mutex cameraSidecarLock;
    std::shared_ptr<CameraSidecar> cameraSidecarWriter_;
    std::optional<Path> lastCameraSidecarURL_;
    std::mutex cameraBufferLock;
    std::shared_ptr<VideoFrame> latestCameraBuffer;
    bool pipEnabled = false;
    mutable std::mutex cameraCaptureEnabledLock;
    bool isCameraCaptureEnabled_ = true;
    // The take (made by the start, dropped by the clean-up; written on the writer queue).
    RecordingSession session_;
    std::optional<RecordingMetrics> endedTakeMetrics_;  // the last ended take's, until the next start
    std::map<std::string, RecordingProjectStorage::Reference> originalStorageReferences;
    std::mutex interactionSessionLock;
    std::shared_ptr<InteractionSession> interactionSession;
    std::atomic<bool> effectiveCaptureScreen{false};
    std::atomic<bool> effectiveCaptureCamera{false};
    std::atomic<bool> hasThrownStopError{false};
    std::optional<Path> lastZoomSidecarURL_;
    std::optional<Rect> pendingSourceRect;  // main thread only
    bool isApplyingSourceRect = false;      // main thread only
    Environment environment_;
    std::shared_ptr<DiskSpace> diskSpaceMonitor;
    RecordingCallbacks callbacks_;
    std::atomic<int64_t> lastStopPendingFrameCount_{0};
    std::atomic<bool> inlineCleanupLogged_{false};
    friend class MasterWriterPipeline;
    friend class ResilienceMonitors;
    friend class StopSequence;
    // Declared last: destroyed first, so no queued work outlives the members it uses.
    SerialQueue sidecarFlushQueue{"com.doziv.sidecar-flush"};
    std::unique_ptr<MicrophonePath> microphone_;
    std::unique_ptr<ResilienceMonitors> resilience_;
    std::unique_ptr<StopSequence> stops_;
    std::unique_ptr<MasterWriterPipeline> pipeline_;
};

}  // namespace doziv
