#include "Coordinator/RecordingCoordinator.h"
#include "Coordinator/StopSequence.h"

#include "Screen/ScreenCaptureManager.h"
#include "Utilities/Json.h"
#include "Utilities/Log.h"
#include "Utilities/MainThread.h"
#include "Utilities/UserDefaults.h"

#include <algorithm>
#include <thread>

namespace doziv {

std::shared_ptr<RecordingCoordinator> RecordingCoordinator::make() {
    return make(Environment{});
}

std::shared_ptr<RecordingCoordinator> RecordingCoordinator::make(Environment environment) {
    std::shared_ptr<RecordingCoordinator> coordinator(new RecordingCoordinator(std::move(environment)));
    // Wiring needs weak references to the finished object.
    coordinator->setupCallbacks();
    std::weak_ptr<RecordingCoordinator> weak = coordinator;
    coordinator->stateMachine.setOnStateChange([weak](RecordingSessionState from, RecordingSessionState to) {
        auto self = weak.lock();
        if (!self) return;
        self->sendEvent(RecordingSessionEvent::StateChanged{from, to});
    });
    return coordinator;
}

RecordingCoordinator::RecordingCoordinator(Environment env)
    : lifecycleGate(env.clock ? env.clock : Clock::system(), staleLifecycleSeconds),
      environment_(std::move(env)) {
    pipeline_ = std::make_unique<MasterWriterPipeline>(*this);
    resilience_ = std::make_unique<ResilienceMonitors>(*this);
    stops_ = std::make_unique<StopSequence>(*this);
    microphone_ = std::make_unique<MicrophonePath>(
        *pipeline_,
        MicrophonePath::Host{
            [this](const RecordingSessionEvent& event) { sendEvent(event); },
            [this](const std::function<void(RecordingStatus&)>& mutation) { updateStatus(mutation); },
            [this] { return microphoneCaptureBackend(); }, [this] { return microphoneFallbackReason(); },
            [this] {
                const auto state = stateMachine.state();
                return state == RecordingSessionState::recording || state == RecordingSessionState::paused;
            },
            [this] { return session_.configuration ? session_.configuration->microphoneVolume : 1.0f; },
            [this](std::chrono::nanoseconds delay, std::function<void()> work) {
                environment_.scheduleAfter(delay, std::move(work));
            }});
    if (!environment_.clock) environment_.clock = Clock::system();
    clock = environment_.clock;
    if (!environment_.scheduleAfter) {
        // Delayed work on a private queue; the scheduler drops it if the queue is gone.
        auto queue = std::make_shared<SerialQueue>("com.doziv.coordinator-timers");
        environment_.scheduleAfter = [queue](std::chrono::nanoseconds delay, std::function<void()> work) {
            queue->asyncAfter(delay, std::move(work));
        };
    }
    if (!environment_.sleep)
        environment_.sleep = [](std::chrono::nanoseconds d) { std::this_thread::sleep_for(d); };
    installDefaultEnvironment(environment_);

    screenCaptureManager = environment_.screenCaptureManager;
    cameraCaptureManager = environment_.cameraCaptureManager;
    timestampSynchronizer = std::make_shared<TimestampSynchronizer>(clock);
    diskSpaceMonitor = environment_.diskSpace;
    // The first microphone manager; every start replaces it with one made for its request.
    if (environment_.makeAudioCaptureManager)
        audioCaptureManager = environment_.makeAudioCaptureManager(48000, 2, std::nullopt);
    if (cameraCaptureManager) cameraCaptureManager->setTimestampSynchronizer(timestampSynchronizer);
    if (auto manager = std::dynamic_pointer_cast<ScreenCaptureManager>(screenCaptureManager)) {
        manager->setTimestampSynchronizer(timestampSynchronizer);
    }
}

RecordingCoordinator::~RecordingCoordinator() = default;

UserDefaults& RecordingCoordinator::defaults() const {
    return environment_.defaults ? *environment_.defaults : UserDefaults::standard();
}

void RecordingCoordinator::setupCallbacks() {
    setupAudioCaptureCallbacks();
    std::weak_ptr<RecordingCoordinator> weak = weak_from_this();
    if (screenCaptureManager) {
        screenCaptureManager->onError = [weak](std::exception_ptr error) {
            if (auto self = weak.lock()) self->handleError(error);
        };
        screenCaptureManager->onVideoFrame = [weak](std::shared_ptr<VideoFrame> frame) {
            if (auto self = weak.lock()) self->pipeline().handleVideoFrame(std::move(frame));
        };
        screenCaptureManager->onSystemAudio = [weak](const AudioBuffer& buffer) {
            if (auto self = weak.lock()) self->microphone_->receiveSystemAudio(buffer);
        };
    }
    if (cameraCaptureManager) {
        cameraCaptureManager->setOnError([weak](std::exception_ptr error) {
            if (auto self = weak.lock()) self->handleError(error);
        });
        cameraCaptureManager->setOnVideoFrame([weak](const std::shared_ptr<VideoFrame>& frame) {
            if (auto self = weak.lock()) self->pipeline().handleCameraFrame(frame);
        });
    }
}

void RecordingCoordinator::setupAudioCaptureCallbacks() {
    if (!audioCaptureManager) return;
    std::weak_ptr<RecordingCoordinator> weak = weak_from_this();
    audioCaptureManager->setOnError([weak](const Error& error) {
        if (auto self = weak.lock()) self->handleError(std::make_exception_ptr(error));
    });
    audioCaptureManager->setOnAudioBuffer([weak](const AudioBuffer& buffer) {
        if (auto self = weak.lock()) self->microphone_->receiveMicrophoneAudio(buffer);
    });
}

// MARK: - Published state

RecordingStatus RecordingCoordinator::status() const {
    std::lock_guard guard(statusLock);
    return status_;
}

std::optional<RecordingCoordinator::Path> RecordingCoordinator::lastZoomSidecarURL() const {
    std::lock_guard guard(statusLock);
    return lastZoomSidecarURL_;
}

std::optional<RecordingCoordinator::Path> RecordingCoordinator::lastCameraSidecarURL() const {
    std::lock_guard guard(cameraSidecarLock);
    return lastCameraSidecarURL_;
}

void RecordingCoordinator::setLastCameraSidecarURL(std::optional<Path> url) {
    std::lock_guard guard(cameraSidecarLock);
    lastCameraSidecarURL_ = std::move(url);
}

bool RecordingCoordinator::hasFinalizableWriter() const {
    auto writer = pipeline_->writer();
    return writer && writer->status() == AssetWriterStatus::writing;
}

RecordingCoordinator::StatusCallback RecordingCoordinator::onStatusChange() const {
    return callbacks_.get(&RecordingCallbacks::Set::statusChange);
}
void RecordingCoordinator::setOnStatusChange(StatusCallback callback) {
    callbacks_.set(&RecordingCallbacks::Set::statusChange, std::move(callback));
}
RecordingCoordinator::ErrorCallback RecordingCoordinator::onError() const {
    return callbacks_.get(&RecordingCallbacks::Set::error);
}
void RecordingCoordinator::setOnError(ErrorCallback callback) {
    callbacks_.set(&RecordingCallbacks::Set::error, std::move(callback));
}
RecordingCoordinator::SessionEventCallback RecordingCoordinator::onSessionEvent() const {
    return callbacks_.get(&RecordingCallbacks::Set::sessionEvent);
}
void RecordingCoordinator::setOnSessionEvent(SessionEventCallback callback) {
    callbacks_.set(&RecordingCallbacks::Set::sessionEvent, std::move(callback));
}
RecordingCoordinator::DriftWarningCallback RecordingCoordinator::onDriftWarning() const {
    return callbacks_.get(&RecordingCallbacks::Set::driftWarning);
}
void RecordingCoordinator::setOnDriftWarning(DriftWarningCallback callback) {
    callbacks_.set(&RecordingCallbacks::Set::driftWarning, std::move(callback));
}
void RecordingCoordinator::setOnFocusZoomHUDMessage(HUDMessageCallback callback) {
    callbacks_.set(&RecordingCallbacks::Set::focusZoomHUDMessage, std::move(callback));
}
void RecordingCoordinator::setOnOverlayCompositionFallback(std::function<void()> callback) {
    callbacks_.set(&RecordingCallbacks::Set::overlayCompositionFallback, std::move(callback));
}
std::function<void()> RecordingCoordinator::onCameraSidecarFailure() const {
    return callbacks_.get(&RecordingCallbacks::Set::cameraSidecarFailure);
}
void RecordingCoordinator::setOnCameraSidecarFailure(std::function<void()> callback) {
    callbacks_.set(&RecordingCallbacks::Set::cameraSidecarFailure, std::move(callback));
}

// MARK: - Publication

void RecordingCoordinator::updateStatus(const std::function<void(RecordingStatus&)>& mutation) {
    RecordingStatus snapshot;
    {
        std::lock_guard guard(statusLock);
        mutation(status_);
        snapshot = status_;
    }
    publishStatus(snapshot);
}

void RecordingCoordinator::publishStatus(const RecordingStatus& snapshot) {
    // The callback as of now: one set later does not receive this update.
    auto callback = onStatusChange();
    std::weak_ptr<RecordingCoordinator> weak = weak_from_this();
    MainThread::post([weak, callback, snapshot] {
        if (!weak.lock() || !callback) return;
        callback(snapshot);
    });
}

void RecordingCoordinator::sendEvent(const RecordingSessionEvent& event) {
    if (auto callback = onSessionEvent()) callback(event);
}

void RecordingCoordinator::handleError(std::exception_ptr error) {
    std::string text = describeError(error);
    updateStatus([&](RecordingStatus& s) { s.errors.push_back(text); });
    if (auto callback = onError()) callback(error);
}

void RecordingCoordinator::addStatusErrorOnce(const std::string& text) {
    updateStatus([&](RecordingStatus& s) {
        if (std::find(s.errors.begin(), s.errors.end(), text) == s.errors.end()) s.errors.push_back(text);
    });
}

void RecordingCoordinator::traceState(const std::string& tag, const char* file, int line) {
    int writerStatus = -1;
    if (auto writer = pipeline_->writer()) writerStatus = static_cast<int>(writer->status());
    logDebug("Coordinator", "TRACE {} | state={} writerStatus={} lifecycleOp={} | {}:{}", tag,
             rawValue(stateMachine.state()), writerStatus,
             isLifecycleOperationInProgress() ? "true" : "false", Path(file).filename().string(), line);
}

// MARK: - Lifecycle flag

std::optional<uint64_t> RecordingCoordinator::beginLifecycleOperation(const char* staleLogLine) {
    return lifecycleGate.begin(staleLogLine);
}

std::optional<uint64_t> RecordingCoordinator::tryBeginLifecycleOperation() {
    return lifecycleGate.tryBegin();
}

void RecordingCoordinator::endLifecycleOperation(uint64_t token) {
    lifecycleGate.end(token);
}

bool RecordingCoordinator::isLifecycleOperationInProgress() const {
    return lifecycleGate.isInProgress();
}

void RecordingCoordinator::holdLifecycleFlagForTesting(std::chrono::nanoseconds startTime, uint64_t token) {
    lifecycleGate.holdAsOtherOwner(startTime, token);
}

// MARK: - Service

std::future<void> RecordingCoordinator::startRecording(const RecordingConfiguration& configuration) {
    auto self = shared_from_this();
    return std::async(std::launch::async,
                      [self, configuration] { self->performStartRecording(configuration); });
}

std::future<RecordingCoordinator::Path> RecordingCoordinator::stopRecording() {
    auto self = shared_from_this();
    return std::async(std::launch::async, [self] { return self->performStopRecording(); });
}

std::future<RecordingCoordinator::PermissionResult> RecordingCoordinator::requestAllPermissions() {
    auto self = shared_from_this();
    return std::async(std::launch::async, [self] { return self->performRequestAllPermissions(); });
}

// MARK: - Snapshots and test seams

std::optional<MediaTime> RecordingCoordinator::pauseStartTime() const {
    return session_.pauseTimestamp;
}

RecordingMetrics RecordingCoordinator::metricsSnapshot() {
    RecordingMetrics snapshot = session_.metrics;
    pipeline_->onQueueSync([&] {
        snapshot = !session_.configuration && endedTakeMetrics_ ? *endedTakeMetrics_ : session_.metrics;
    });
    return snapshot;
}

std::optional<RecordingConfiguration> RecordingCoordinator::configuration() const {
    return session_.configuration;
}

bool RecordingCoordinator::captureFailureStopRequested() const {
    std::lock_guard guard(statusLock);
    return hasRequestedCaptureFailureStop;
}

void RecordingCoordinator::adjustStatusForTesting(const std::function<void(RecordingStatus&)>& mutation) {
    std::lock_guard guard(statusLock);
    mutation(status_);
}

void RecordingCoordinator::beginTakeForTesting(const RecordingConfiguration& configuration) {
    session_.configuration = configuration;
    resilience_->resetForNewRecording();
    pipeline_->resetForNewRecording();
}

void RecordingCoordinator::setEffectiveCaptureForTesting(std::optional<bool> screen,
                                                         std::optional<bool> camera) {
    if (screen) effectiveCaptureScreen = *screen;
    if (camera) effectiveCaptureCamera = *camera;
}

}  // namespace doziv
