#include "Coordinator/RecordingCoordinator.h"

#include "Screen/ScreenCaptureManager.h"
#include "Utilities/Json.h"
#include "Utilities/Log.h"
#include "Utilities/MainThread.h"
#include "Utilities/UserDefaults.h"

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
    : environment(std::move(env)), sessionMetrics(makeUuidString(), std::chrono::system_clock::now()) {
    if (!environment.clock) environment.clock = Clock::system();
    clock = environment.clock;
    if (!environment.scheduleAfter) {
        // Delayed work on a private queue; the scheduler drops it if the queue is gone.
        auto queue = std::make_shared<SerialQueue>("com.doziv.coordinator-timers");
        environment.scheduleAfter = [queue](std::chrono::nanoseconds delay, std::function<void()> work) {
            queue->asyncAfter(delay, std::move(work));
        };
    }
    if (!environment.sleep)
        environment.sleep = [](std::chrono::nanoseconds d) { std::this_thread::sleep_for(d); };
    installDefaultEnvironment(environment);

    screenCaptureManager = environment.screenCaptureManager;
    cameraCaptureManager = environment.cameraCaptureManager;
    timestampSynchronizer = std::make_shared<TimestampSynchronizer>(clock);
    diskSpaceMonitor = environment.diskSpace;
    microphoneContinuity = std::make_unique<PCMAudioContinuityWriter>();
    systemAudioContinuity = std::make_unique<PCMAudioContinuityWriter>();
    sessionMetrics.recordingFPS = 30;
    // The first microphone manager; every start replaces it with one made for its request.
    if (environment.makeAudioCaptureManager)
        audioCaptureManager = environment.makeAudioCaptureManager(48000, 2, std::nullopt);
    if (cameraCaptureManager) cameraCaptureManager->setTimestampSynchronizer(timestampSynchronizer);
    if (auto manager = std::dynamic_pointer_cast<ScreenCaptureManager>(screenCaptureManager)) {
        manager->setTimestampSynchronizer(timestampSynchronizer);
    }
}

RecordingCoordinator::~RecordingCoordinator() = default;

UserDefaults& RecordingCoordinator::defaults() const {
    return environment.defaults ? *environment.defaults : UserDefaults::standard();
}

void RecordingCoordinator::setupCallbacks() {
    setupAudioCaptureCallbacks();
    std::weak_ptr<RecordingCoordinator> weak = weak_from_this();
    if (screenCaptureManager) {
        screenCaptureManager->onError = [weak](std::exception_ptr error) {
            if (auto self = weak.lock()) self->handleError(error);
        };
        screenCaptureManager->onVideoFrame = [weak](std::shared_ptr<VideoFrame> frame) {
            if (auto self = weak.lock()) self->routeScreenFrame(std::move(frame));
        };
        screenCaptureManager->onSystemAudio = [weak](const AudioBuffer& buffer) {
            if (auto self = weak.lock()) self->receiveSystemAudio(buffer);
        };
    }
    if (cameraCaptureManager) {
        cameraCaptureManager->setOnError([weak](std::exception_ptr error) {
            if (auto self = weak.lock()) self->handleError(error);
        });
        cameraCaptureManager->setOnVideoFrame([weak](const std::shared_ptr<VideoFrame>& frame) {
            if (auto self = weak.lock()) self->routeCameraFrame(frame);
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
        if (auto self = weak.lock()) self->receiveMicrophoneAudio(buffer);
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
    std::lock_guard guard(writerFieldsLock);
    return assetWriter && assetWriter->status() == AssetWriterStatus::writing;
}

RecordingCoordinator::StatusCallback RecordingCoordinator::onStatusChange() const {
    std::lock_guard guard(callbackLock);
    return onStatusChange_;
}
void RecordingCoordinator::setOnStatusChange(StatusCallback callback) {
    std::lock_guard guard(callbackLock);
    onStatusChange_ = std::move(callback);
}
RecordingCoordinator::ErrorCallback RecordingCoordinator::onError() const {
    std::lock_guard guard(callbackLock);
    return onError_;
}
void RecordingCoordinator::setOnError(ErrorCallback callback) {
    std::lock_guard guard(callbackLock);
    onError_ = std::move(callback);
}
RecordingCoordinator::SessionEventCallback RecordingCoordinator::onSessionEvent() const {
    std::lock_guard guard(callbackLock);
    return onSessionEvent_;
}
void RecordingCoordinator::setOnSessionEvent(SessionEventCallback callback) {
    std::lock_guard guard(callbackLock);
    onSessionEvent_ = std::move(callback);
}
RecordingCoordinator::DriftWarningCallback RecordingCoordinator::onDriftWarning() const {
    std::lock_guard guard(callbackLock);
    return onDriftWarning_;
}
void RecordingCoordinator::setOnDriftWarning(DriftWarningCallback callback) {
    std::lock_guard guard(callbackLock);
    onDriftWarning_ = std::move(callback);
}
std::function<void()> RecordingCoordinator::onCameraSidecarFailure() const {
    std::lock_guard guard(cameraSidecarLock);
    return onCameraSidecarFailure_;
}
void RecordingCoordinator::setOnCameraSidecarFailure(std::function<void()> callback) {
    std::lock_guard guard(cameraSidecarLock);
    onCameraSidecarFailure_ = std::move(callback);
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

void RecordingCoordinator::traceState(const std::string& tag, const char* file, int line) {
    int writerStatus = -1;
    {
        std::lock_guard guard(writerFieldsLock);
        if (assetWriter) writerStatus = static_cast<int>(assetWriter->status());
    }
    logDebug("Coordinator", "TRACE {} | state={} writerStatus={} lifecycleOp={} | {}:{}", tag,
             rawValue(stateMachine.state()), writerStatus, isLifecycleOperationInProgress ? "true" : "false",
             Path(file).filename().string(), line);
}

// MARK: - Lifecycle flag

std::optional<uint64_t> RecordingCoordinator::beginLifecycleOperation(const char* staleLogLine) {
    std::lock_guard guard(lifecycleLock);
    if (isLifecycleOperationInProgress && lifecycleOperationStartTime) {
        double age = std::chrono::duration<double>(clock->now() - *lifecycleOperationStartTime).count();
        if (age > staleLifecycleSeconds) {
            logWarning("Coordinator", "{}{:.1f}s), forcing reset", staleLogLine, staleLifecycleSeconds);
            isLifecycleOperationInProgress = false;
            lifecycleOperationStartTime.reset();
        }
    }
    if (isLifecycleOperationInProgress) return std::nullopt;
    isLifecycleOperationInProgress = true;
    lifecycleOperationStartTime = clock->now();
    lifecycleOwnerToken = nextLifecycleToken++;
    return lifecycleOwnerToken;
}

std::optional<uint64_t> RecordingCoordinator::tryBeginLifecycleOperation() {
    std::lock_guard guard(lifecycleLock);
    if (isLifecycleOperationInProgress) return std::nullopt;
    isLifecycleOperationInProgress = true;
    lifecycleOperationStartTime.reset();
    lifecycleOwnerToken = nextLifecycleToken++;
    return lifecycleOwnerToken;
}

void RecordingCoordinator::endLifecycleOperation(uint64_t token) {
    std::lock_guard guard(lifecycleLock);
    // A flag taken over by a later operation belongs to it now.
    if (lifecycleOwnerToken != token) return;
    isLifecycleOperationInProgress = false;
    lifecycleOperationStartTime.reset();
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

}  // namespace doziv
