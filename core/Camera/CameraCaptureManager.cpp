#include "Camera/CameraCaptureManager.h"

#include "Camera/CameraBackendRegistry.h"
#include "Camera/CameraFormatSelector.h"
#include "Camera/CenterStageFormatPolicy.h"
#include "Camera/CenterStageSupport.h"
#include "Utilities/Json.h"
#include "Utilities/Log.h"
#include "Utilities/MainThread.h"
#include "Utilities/UserDefaults.h"
#include "Video/TimestampSynchronizer.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace doziv {

namespace {

std::string rate(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e16)
        return fmt::format("{:.1f}", value);
    return fmt::format("{}", value);
}

// A queue cannot join itself: when the last owner lets go on one of the manager's own queues, the
// queue is released from another thread.
void releaseQueue(std::shared_ptr<SerialQueue>& queue) {
    if (queue && queue->isCurrent()) {
        std::thread([q = std::move(queue)]() mutable { q.reset(); }).detach();
    }
    queue.reset();
}

}  // namespace

std::shared_ptr<CameraCaptureManager> CameraCaptureManager::make() {
    return make(CameraBackendRegistry::make());
}

std::shared_ptr<CameraCaptureManager> CameraCaptureManager::make(std::shared_ptr<CameraDeviceLayer> layer) {
    return make(std::move(layer), Options{});
}

std::shared_ptr<CameraCaptureManager> CameraCaptureManager::make(std::shared_ptr<CameraDeviceLayer> layer,
                                                                 Options options) {
    std::shared_ptr<CameraCaptureManager> manager(
        new CameraCaptureManager(std::move(layer), std::move(options)));
    std::weak_ptr<CameraCaptureManager> weak = manager;
    manager->observerToken_ = manager->layer_->addObserver([weak](const CameraDeviceLayer::Event& event) {
        if (auto self = weak.lock()) self->handleLayerEvent(event);
    });
    return manager;
}

CameraCaptureManager::CameraCaptureManager(std::shared_ptr<CameraDeviceLayer> layer, Options options)
    : layer_(std::move(layer)),
      options_(std::move(options)),
      captureQueue_(std::make_shared<SerialQueue>("com.doziv.ruvozodu.camera-capture")),
      sessionQueue_(std::make_shared<SerialQueue>("com.doziv.ruvozodu.camera-session")),
      recoveryQueue_(std::make_shared<SerialQueue>("com.doziv.ruvozodu.camera-recovery")) {}

CameraCaptureManager::~CameraCaptureManager() {
    layer_->removeObserver(observerToken_);
    std::shared_ptr<CameraStream> input;
    {
        std::lock_guard guard(sessionMutex_);
        input = std::move(currentInput_);
        hasSession_ = false;
    }
    if (input) input->stopRunning();
    input.reset();
    releaseQueue(captureQueue_);
    releaseQueue(sessionQueue_);
    releaseQueue(recoveryQueue_);
}

std::weak_ptr<CameraCaptureDelegate> CameraCaptureManager::delegate() const {
    return locked(delegate_);
}
void CameraCaptureManager::setDelegate(std::weak_ptr<CameraCaptureDelegate> delegate) {
    std::lock_guard guard(callbackMutex_);
    delegate_ = std::move(delegate);
}
void CameraCaptureManager::setHotPlugDelegate(std::weak_ptr<CameraHotPlugDelegate> delegate) {
    std::lock_guard guard(callbackMutex_);
    hotPlugDelegate_ = std::move(delegate);
}
void CameraCaptureManager::setOnVideoFrame(FrameHandler handler) {
    std::lock_guard guard(callbackMutex_);
    onVideoFrame_ = std::move(handler);
}
void CameraCaptureManager::setOnError(ErrorHandler handler) {
    std::lock_guard guard(callbackMutex_);
    onError_ = std::move(handler);
}
void CameraCaptureManager::setOnDeviceDisconnected(std::function<void(const std::string&)> handler) {
    std::lock_guard guard(callbackMutex_);
    onDeviceDisconnected_ = std::move(handler);
}
void CameraCaptureManager::setOnDeviceReconnected(std::function<void(const std::string&)> handler) {
    std::lock_guard guard(callbackMutex_);
    onDeviceReconnected_ = std::move(handler);
}
void CameraCaptureManager::setOnRecoveryFailed(std::function<void(const std::string&, int)> handler) {
    std::lock_guard guard(callbackMutex_);
    onRecoveryFailed_ = std::move(handler);
}
void CameraCaptureManager::setTimestampSynchronizer(std::shared_ptr<TimestampSynchronizer> synchronizer) {
    std::lock_guard guard(callbackMutex_);
    timestampSynchronizer_ = std::move(synchronizer);
}

std::optional<CameraDevice> CameraCaptureManager::currentDevice() const {
    std::lock_guard guard(deviceMutex_);
    return currentDevice_;
}

DeviceHealthState CameraCaptureManager::healthState() const {
    std::lock_guard guard(stateLock_);
    return healthState_;
}

void CameraCaptureManager::resetHealth() {
    std::lock_guard guard(stateLock_);
    healthState_ = DeviceHealthState::healthy;
    isDisconnected_ = false;
    disconnectedDeviceId_.reset();
    recoveryAttempts_ = 0;
    recoveryOperationId_.reset();
}

CameraCaptureManager::RecoverySnapshot CameraCaptureManager::snapshot() const {
    std::lock_guard guard(stateLock_);
    return {isDisconnected_, disconnectedDeviceId_, recoveryAttempts_, recoveryOperationId_, healthState_};
}

bool CameraCaptureManager::centerStagePreference() const {
    return options_.defaults ? CenterStageSupport::isPreferenceEnabled(*options_.defaults)
                             : CenterStageSupport::isPreferenceEnabled();
}

void CameraCaptureManager::start(const CameraCaptureConfiguration& configuration) {
    std::optional<CameraDeviceInfo> device;
    {
        std::lock_guard guard(deviceMutex_);
        selectedWidth_ = configuration.width;
        selectedHeight_ = configuration.height;
        selectedFrameRate_ = static_cast<double>(configuration.frameRate);
        selectedPixelFormat_ = configuration.pixelFormat;
    }
    if (configuration.cameraId) {
        device = layer_->device(*configuration.cameraId);
        if (!device) throw CameraCaptureError::deviceNotFound(*configuration.cameraId);
    } else {
        device = layer_->defaultDevice();
        if (!device) throw CameraCaptureError(CameraCaptureErrorCode::noDeviceSelected);
    }
    {
        std::lock_guard guard(deviceMutex_);
        currentDevice_ = CameraDevice::from(device->description());
    }
    startCapture();
}

void CameraCaptureManager::selectCamera(const CameraDevice& camera) {
    if (isCapturing_) throw CameraCaptureError(CameraCaptureErrorCode::configurationLockedDuringCapture);
    auto device = layer_->device(camera.id);
    if (!device) throw CameraCaptureError::deviceNotFound(camera.id);
    if (!device->hasVideo) throw CameraCaptureError(CameraCaptureErrorCode::invalidDeviceType);
    std::lock_guard guard(deviceMutex_);
    currentDevice_ = camera;
}

void CameraCaptureManager::setVideoSettings(int width, int height, double frameRate) {
    if (isCapturing_) throw CameraCaptureError(CameraCaptureErrorCode::configurationLockedDuringCapture);
    std::lock_guard guard(deviceMutex_);
    selectedWidth_ = width;
    selectedHeight_ = height;
    selectedFrameRate_ = frameRate;
}

CameraStream::Callbacks CameraCaptureManager::streamCallbacks() {
    std::weak_ptr<CameraCaptureManager> weak = weak_from_this();
    CameraStream::Callbacks callbacks;
    callbacks.frame = [weak](std::shared_ptr<VideoFrame> frame) {
        auto self = weak.lock();
        if (!self) return;
        // Late frames are discarded, never queued: one frame in flight at most.
        if (self->framesInFlight_.fetch_add(1) >= 1) {
            self->framesInFlight_.fetch_sub(1);
            self->droppedFrameCount_.fetch_add(1);
            return;
        }
        self->captureQueue_->async([weak, frame = std::move(frame)]() mutable {
            if (auto strong = weak.lock()) {
                strong->deliver(std::move(frame));
                strong->framesInFlight_.fetch_sub(1);
            }
        });
    };
    callbacks.dropped = [weak] {
        if (auto self = weak.lock()) self->droppedFrameCount_.fetch_add(1);
    };
    callbacks.runtimeError = [weak](const CameraRuntimeError& error) {
        if (auto self = weak.lock()) self->handleRuntimeError(error);
    };
    return callbacks;
}

void CameraCaptureManager::startCapture() {
    if (isCapturing_) return;
    auto current = currentDevice();
    if (!current) throw CameraCaptureError(CameraCaptureErrorCode::noDeviceSelected);
    auto device = layer_->device(current->id);
    if (!device) throw CameraCaptureError::deviceNotFound(current->id);

    capturedFrameCount_ = 0;
    droppedFrameCount_ = 0;

    std::shared_ptr<CameraStream> input = layer_->open(device->uniqueID, streamCallbacks());
    if (!input) throw CameraCaptureError(CameraCaptureErrorCode::cannotAddInput);
    configureFormat(*input, *device);
    applyCenterStage(*device);
    {
        std::lock_guard guard(sessionMutex_);
        hasSession_ = true;
        currentInput_ = input;
    }
    std::weak_ptr<CameraCaptureManager> weak = weak_from_this();
    sessionQueue_->async([weak, input] {
        input->startRunning();
        MainThread::post([weak] {
            auto self = weak.lock();
            if (!self) return;
            self->isCapturing_ = true;
            if (auto delegate = self->delegate().lock()) delegate->cameraCaptureDidStart(*self);
        });
    });
}

void CameraCaptureManager::configureFormat(CameraStream& stream, const CameraDeviceInfo& device) {
    int width, height;
    double frameRate;
    {
        std::lock_guard guard(deviceMutex_);
        width = selectedWidth_;
        height = selectedHeight_;
        frameRate = selectedFrameRate_;
    }
    auto candidates = CenterStageSupport::formatCandidates(device);
    bool preference = centerStagePreference();
    if (preference) {
        int64_t maxArea = int64_t{std::max(1, width)} * int64_t{std::max(1, height)};
        auto narrowed = CenterStageFormatPolicy::candidatesForSelection(candidates, maxArea, true, false);
        if (!narrowed.empty()) candidates = std::move(narrowed);
    }
    auto choice = CameraFormatSelector::select(candidates, width, height, frameRate);
    if (!choice) {
        logWarning("CameraCaptureManager", "⚠️ No format candidates; keeping session preset default");
        return;
    }
    const auto& chosen = candidates[static_cast<size_t>(choice->candidateIndex)];
    double chosenRate = choice->clampedFrameRate;
    if (preference && chosen.centerStageMinFrameRate && chosen.centerStageMaxFrameRate) {
        chosenRate = CenterStageFormatPolicy::clampFrameRate(chosenRate, *chosen.centerStageMinFrameRate,
                                                             *chosen.centerStageMaxFrameRate);
    }
    const auto& format = device.formats.at(static_cast<size_t>(chosen.formatIndex));
    auto duration = CenterStageSupport::frameDuration(chosenRate, format);
    if (!duration) throw CameraCaptureError(CameraCaptureErrorCode::configurationFailed);
    stream.setActiveFormat(chosen.formatIndex, *duration);
    logInfo("CameraCaptureManager", "✅ Format selected: {}x{} @ {}fps (requested {}x{} @ {}fps)",
            chosen.width, chosen.height, rate(chosenRate), width, height, rate(frameRate));
}

void CameraCaptureManager::applyCenterStage(const CameraDeviceInfo& device) {
    bool want = centerStagePreference();
    int width, height;
    {
        std::lock_guard guard(deviceMutex_);
        width = selectedWidth_;
        height = selectedHeight_;
    }
    int64_t maxArea = int64_t{std::max(1, width)} * int64_t{std::max(1, height)};
    auto decision = CenterStageApplyDecision::decide(
        CenterStageSupport::isSupported(device),
        CenterStageSupport::isSupportedWithinBudget(device, maxArea, true), want);
    if (decision.kind != CenterStageApplyDecision::Kind::setEnabled) return;
    auto state = CenterStageSupport::controlState();
    state.cooperative = true;
    state.enabled = decision.enabled;
    CenterStageSupport::setControlState(state);
}

void CameraCaptureManager::deliver(std::shared_ptr<VideoFrame> frame) {
    capturedFrameCount_.fetch_add(1);
    std::shared_ptr<TimestampSynchronizer> synchronizer;
    FrameHandler handler;
    std::shared_ptr<CameraCaptureDelegate> delegate;
    {
        std::lock_guard guard(callbackMutex_);
        synchronizer = timestampSynchronizer_;
        handler = onVideoFrame_;
        delegate = delegate_.lock();
    }
    if (synchronizer) {
        // The frame came fresh from the back end and nobody else holds it: restamp it in place.
        if (auto adjusted = synchronizer->adjustedPresentationTime(frame->pts)) frame->pts = *adjusted;
    }
    if (handler) handler(frame);
    if (delegate) delegate->cameraCaptureDidOutput(*this, frame);
}

void CameraCaptureManager::stopCapture() {
    std::shared_ptr<CameraStream> input;
    {
        std::lock_guard guard(sessionMutex_);
        if (!isCapturing_ || !hasSession_) return;
        input = currentInput_;
    }
    std::weak_ptr<CameraCaptureManager> weak = weak_from_this();
    sessionQueue_->async([weak, input] {
        if (input) input->stopRunning();
        MainThread::post([weak] {
            auto self = weak.lock();
            if (!self) return;
            self->isCapturing_ = false;
            {
                std::lock_guard guard(self->sessionMutex_);
                self->hasSession_ = false;
                self->currentInput_.reset();
            }
            if (auto delegate = self->delegate().lock()) delegate->cameraCaptureDidStop(*self);
        });
    });
}

void CameraCaptureManager::handleLayerEvent(const CameraDeviceLayer::Event& event) {
    if (event.kind == CameraDeviceLayer::Event::Kind::disconnected) {
        handleDisconnected(event.uniqueID);
        return;
    }
    if (!event.hasVideo) return;
    auto state = snapshot();
    if (!state.isDisconnected || state.disconnectedDeviceId != event.uniqueID || !state.recoveryOperationId)
        return;
    logInfo("CameraCaptureManager", "🔌 Camera reconnected: {}", event.uniqueID);
    auto device = layer_->device(event.uniqueID);
    if (!device) return;
    std::weak_ptr<CameraCaptureManager> weak = weak_from_this();
    sessionQueue_->async([weak, operationId = *state.recoveryOperationId, device = *device] {
        if (auto self = weak.lock()) self->reconfigure(operationId, device);
    });
}

void CameraCaptureManager::handleDisconnected(const std::string& uniqueID) {
    auto current = currentDevice();
    if (!current || current->id != uniqueID || !isCapturing_) return;
    std::string operationId = makeUuidString();
    std::weak_ptr<CameraCaptureManager> weak = weak_from_this();
    sessionQueue_->async([weak, uniqueID, operationId] {
        auto self = weak.lock();
        if (!self) return;
        logWarning("CameraCaptureManager", "🔌 Camera disconnected: {}", uniqueID);
        {
            std::lock_guard guard(self->stateLock_);
            self->isDisconnected_ = true;
            self->disconnectedDeviceId_ = uniqueID;
            self->healthState_ = DeviceHealthState::disconnected;
            self->recoveryAttempts_ = 0;
            self->recoveryOperationId_ = operationId;
            self->recoveryAttemptScheduled_ = false;
        }
        std::shared_ptr<CameraStream> input;
        {
            std::lock_guard guard(self->sessionMutex_);
            input = self->currentInput_;
        }
        if (input) input->stopRunning();
        MainThread::post([self, uniqueID] {
            std::function<void(const std::string&)> onDisconnected;
            std::shared_ptr<CameraHotPlugDelegate> hotPlug;
            {
                std::lock_guard guard(self->callbackMutex_);
                onDisconnected = self->onDeviceDisconnected_;
                hotPlug = self->hotPlugDelegate_.lock();
            }
            if (auto delegate = self->delegate().lock())
                delegate->cameraCaptureDeviceDisconnected(*self, uniqueID);
            if (onDisconnected) onDisconnected(uniqueID);
            if (hotPlug) hotPlug->cameraManagerDeviceDisconnected(*self, uniqueID);
        });
        self->beginRecovery(operationId);
    });
}

void CameraCaptureManager::handleRuntimeError(const CameraRuntimeError& error) {
    if (!isCapturing_) return;
    {
        std::lock_guard guard(stateLock_);
        healthState_ = DeviceHealthState::degraded;
    }
    logWarning("CameraCaptureManager", "⚠️ Session runtime error: {}", error.description);
    std::weak_ptr<CameraCaptureManager> weak = weak_from_this();
    MainThread::post([weak, error] {
        auto self = weak.lock();
        if (!self) return;
        auto failure = std::make_exception_ptr(CameraRuntimeFailure(error));
        ErrorHandler onError;
        {
            std::lock_guard guard(self->callbackMutex_);
            onError = self->onError_;
        }
        if (auto delegate = self->delegate().lock()) delegate->cameraCaptureDidEncounterError(*self, failure);
        if (onError) onError(failure);
    });
    if (error.code != CameraDeviceLayer::deviceNotConnectedErrorCode) return;
    std::string operationId = makeUuidString();
    auto current = currentDevice();
    {
        std::lock_guard guard(stateLock_);
        isDisconnected_ = true;
        disconnectedDeviceId_ = current ? std::optional<std::string>(current->id) : std::nullopt;
        healthState_ = DeviceHealthState::disconnected;
        recoveryAttempts_ = 0;
        recoveryOperationId_ = operationId;
        recoveryAttemptScheduled_ = false;
    }
    beginRecovery(operationId);
}

void CameraCaptureManager::beginRecovery(const std::string& operationId) {
    {
        std::lock_guard guard(stateLock_);
        if (!isDisconnected_ || !disconnectedDeviceId_ || recoveryAttemptScheduled_) return;
        recoveryAttemptScheduled_ = true;
    }
    std::weak_ptr<CameraCaptureManager> weak = weak_from_this();
    recoveryQueue_->asyncAfter(options_.recoveryDelay, [weak, operationId] {
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard guard(self->stateLock_);
            self->recoveryAttemptScheduled_ = false;
        }
        auto now = self->snapshot();
        if (!now.isDisconnected || now.recoveryOperationId != operationId || !now.disconnectedDeviceId) {
            logInfo("CameraCaptureManager", "⏭️ Recovery cancelled - operation superseded");
            return;
        }
        int attempt;
        {
            std::lock_guard guard(self->stateLock_);
            attempt = ++self->recoveryAttempts_;
            self->healthState_ = DeviceHealthState::recovering;
        }
        const std::string cameraId = *now.disconnectedDeviceId;
        logInfo("CameraCaptureManager", "🔄 Recovery attempt {}/{} for {}", attempt, maxRecoveryAttempts,
                cameraId);
        auto device = self->layer_->device(cameraId);
        if (device && device->isConnected) {
            self->sessionQueue_->async(
                [self, operationId, device = *device] { self->reconfigure(operationId, device); });
            return;
        }
        if (attempt >= maxRecoveryAttempts) {
            self->failRecovery(cameraId, attempt);
            return;
        }
        self->beginRecovery(operationId);
    });
}

void CameraCaptureManager::failRecovery(const std::string& cameraId, int attempts) {
    {
        std::lock_guard guard(stateLock_);
        healthState_ = DeviceHealthState::failed;
    }
    logError("CameraCaptureManager", "❌ Recovery failed after {} attempts", attempts);
    auto self = shared_from_this();
    MainThread::post([self, cameraId, attempts] {
        std::function<void(const std::string&, int)> onFailed;
        std::shared_ptr<CameraHotPlugDelegate> hotPlug;
        {
            std::lock_guard guard(self->callbackMutex_);
            onFailed = self->onRecoveryFailed_;
            hotPlug = self->hotPlugDelegate_.lock();
        }
        if (onFailed) onFailed(cameraId, attempts);
        if (hotPlug) hotPlug->cameraManagerRecoveryFailed(*self, cameraId, attempts);
    });
}

void CameraCaptureManager::reconfigure(const std::string& operationId, const CameraDeviceInfo& device) {
    auto state = snapshot();
    if (state.recoveryOperationId != operationId) {
        logInfo("CameraCaptureManager", "⏭️ Recovery skipped - operation superseded");
        return;
    }
    std::shared_ptr<CameraStream> old;
    {
        std::lock_guard guard(sessionMutex_);
        if (!hasSession_) return;
        old = std::move(currentInput_);
    }
    if (old) old->stopRunning();
    old.reset();

    auto afterFailure = [this, &operationId, &device] {
        auto now = snapshot();
        if (now.recoveryAttempts >= maxRecoveryAttempts) {
            failRecovery(device.uniqueID, now.recoveryAttempts);
        } else {
            beginRecovery(operationId);
        }
    };
    std::shared_ptr<CameraStream> input;
    try {
        input = layer_->open(device.uniqueID, streamCallbacks());
    } catch (const std::exception& error) {
        logWarning("CameraCaptureManager", "⚠️ Recovery error: {}", error.what());
        afterFailure();
        return;
    }
    if (!input) {
        afterFailure();
        return;
    }
    try {
        {
            std::lock_guard guard(sessionMutex_);
            currentInput_ = input;
        }
        configureFormat(*input, device);
    } catch (const std::exception& error) {
        logWarning("CameraCaptureManager", "⚠️ Recovery error: {}", error.what());
        afterFailure();
        return;
    }
    input->startRunning();
    {
        std::lock_guard guard(stateLock_);
        isDisconnected_ = false;
        disconnectedDeviceId_.reset();
        healthState_ = DeviceHealthState::healthy;
        recoveryAttempts_ = 0;
    }
    logInfo("CameraCaptureManager", "✅ Camera recovered: {}", device.uniqueID);
    std::weak_ptr<CameraCaptureManager> weak = weak_from_this();
    MainThread::post([weak, id = device.uniqueID] {
        auto self = weak.lock();
        if (!self) return;
        std::function<void(const std::string&)> onReconnected;
        std::shared_ptr<CameraHotPlugDelegate> hotPlug;
        {
            std::lock_guard guard(self->callbackMutex_);
            onReconnected = self->onDeviceReconnected_;
            hotPlug = self->hotPlugDelegate_.lock();
        }
        if (onReconnected) onReconnected(id);
        if (hotPlug) hotPlug->cameraManagerDeviceReconnected(*self, id);
    });
}

}  // namespace doziv
