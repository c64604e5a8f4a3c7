#pragma once
#include "Camera/CameraDeviceLayer.h"
#include "Protocols/CameraCaptureService.h"
#include "Utilities/SerialQueue.h"

#include "Models/DeviceHealthState.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace doziv {

class UserDefaults;
class CameraCaptureManager;

class CameraHotPlugDelegate {
public:
    virtual ~CameraHotPlugDelegate() = default;
    virtual void cameraManagerDeviceDisconnected(CameraCaptureManager& manager,
                                                 const std::string& cameraId) = 0;
    virtual void cameraManagerDeviceReconnected(CameraCaptureManager& manager,
                                                const std::string& cameraId) = 0;
    virtual void cameraManagerRecoveryFailed(CameraCaptureManager& manager, const std::string& cameraId,
                                             int attempts) = 0;
};

// A runtime failure of the open camera, passed to onError and the delegate.
class CameraRuntimeFailure : public Error {
public:
    explicit CameraRuntimeFailure(CameraRuntimeError error)
        : Error(error.description), error_(std::move(error)) {}
    int code() const { return error_.code; }

private:
    CameraRuntimeError error_;
};

// The capture library's camera source: opens one camera through a device layer, gives it the format
// chosen by the shared rules, delivers BGRA frames and survives the camera being unplugged (three
// attempts one recovery delay apart, plus an immediate retry when the camera comes back).
class CameraCaptureManager : public CameraCaptureService,
                             public std::enable_shared_from_this<CameraCaptureManager> {
public:
    struct Options {
        std::chrono::milliseconds recoveryDelay{1000};
        std::shared_ptr<UserDefaults> defaults;  // none: the standard store
    };
    static constexpr int maxRecoveryAttempts = 3;

    // Over the camera layer the machine offers (CameraBackendRegistry); throws when it cannot be set up.
    static std::shared_ptr<CameraCaptureManager> make();
    static std::shared_ptr<CameraCaptureManager> make(std::shared_ptr<CameraDeviceLayer> layer);
    static std::shared_ptr<CameraCaptureManager> make(std::shared_ptr<CameraDeviceLayer> layer,
                                                      Options options);
    ~CameraCaptureManager() override;

    // CameraCaptureService
    std::weak_ptr<CameraCaptureDelegate> delegate() const override;
    void setDelegate(std::weak_ptr<CameraCaptureDelegate> delegate) override;
    bool isCapturing() const override { return isCapturing_.load(); }
    std::optional<CameraDevice> currentDevice() const override;
    void selectCamera(const CameraDevice& camera) override;
    void startCapture() override;
    void stopCapture() override;
    void start(const CameraCaptureConfiguration& configuration) override;
    void stop() override { stopCapture(); }
    void setVideoSettings(int width, int height, double frameRate) override;
    void setTimestampSynchronizer(std::shared_ptr<TimestampSynchronizer> synchronizer) override;
    void setOnVideoFrame(FrameHandler handler) override;
    void setOnError(ErrorHandler handler) override;
    int64_t capturedFrameCount() const override { return capturedFrameCount_.load(); }
    int64_t droppedFrameCount() const override { return droppedFrameCount_.load(); }

    void setHotPlugDelegate(std::weak_ptr<CameraHotPlugDelegate> delegate);
    void setOnDeviceDisconnected(std::function<void(const std::string&)> handler);
    void setOnDeviceReconnected(std::function<void(const std::string&)> handler);
    void setOnRecoveryFailed(std::function<void(const std::string&, int)> handler);
    DeviceHealthState healthState() const;
    void resetHealth();

private:
    CameraCaptureManager(std::shared_ptr<CameraDeviceLayer> layer, Options options);
    struct RecoverySnapshot {
        bool isDisconnected;
        std::optional<std::string> disconnectedDeviceId;
        int recoveryAttempts;
        std::optional<std::string> recoveryOperationId;
        DeviceHealthState healthState;
    };
    RecoverySnapshot snapshot() const;
    CameraStream::Callbacks streamCallbacks();
    void configureFormat(CameraStream& stream, const CameraDeviceInfo& device);
    void applyCenterStage(const CameraDeviceInfo& device);
    void deliver(std::shared_ptr<VideoFrame> frame);
    void handleLayerEvent(const CameraDeviceLayer::Event& event);
    void handleDisconnected(const std::string& uniqueID);
    void handleRuntimeError(const CameraRuntimeError& error);
    void beginRecovery(const std::string& operationId);
    void reconfigure(const std::string& operationId, const CameraDeviceInfo& device);
    void failRecovery(const std::string& cameraId, int attempts);
    bool centerStagePreference() const;

    template <typename T>
    T locked(const T& field) const {
        std::lock_guard guard(callbackMutex_);
        return field;
    }

    std::shared_ptr<CameraDeviceLayer> layer_;
    Options options_;
    uint64_t observerToken_ = 0;

    mutable std::mutex callbackMutex_;  // delegates and callbacks, set from any thread
    std::weak_ptr<CameraCaptureDelegate> delegate_;
    std::weak_ptr<CameraHotPlugDelegate> hotPlugDelegate_;
    FrameHandler onVideoFrame_;
    ErrorHandler onError_;
    std::function<void(const std::string&)> onDeviceDisconnected_;
    std::function<void(const std::string&)> onDeviceReconnected_;
    std::function<void(const std::string&, int)> onRecoveryFailed_;
    std::shared_ptr<TimestampSynchronizer> timestampSynchronizer_;

    std::atomic<bool> isCapturing_{false};
    mutable std::mutex deviceMutex_;
    std::optional<CameraDevice> currentDevice_;
    int selectedWidth_ = 1920;
    int selectedHeight_ = 1080;
    double selectedFrameRate_ = 30.0;
    uint32_t selectedPixelFormat_ = CameraCaptureConfiguration::pixelFormatBGRA;

    // The session: the opened camera ("input") inside a session that outlives a disconnection.
    std::mutex sessionMutex_;
    bool hasSession_ = false;
    std::shared_ptr<CameraStream> currentInput_;

    std::atomic<int64_t> capturedFrameCount_{0};
    std::atomic<int64_t> droppedFrameCount_{0};
    std::atomic<int> framesInFlight_{0};

    mutable std::mutex stateLock_;
    bool isDisconnected_ = false;
    std::optional<std::string> disconnectedDeviceId_;
    int recoveryAttempts_ = 0;
    std::optional<std::string> recoveryOperationId_;
    DeviceHealthState healthState_ = DeviceHealthState::healthy;
    // One timed attempt chain per operation: a failed immediate reconnect must not start a second.
    bool recoveryAttemptScheduled_ = false;

    // Last members: destroyed first, so no queued work outlives the fields it reads.
    std::shared_ptr<SerialQueue> captureQueue_;
    std::shared_ptr<SerialQueue> sessionQueue_;
    std::shared_ptr<SerialQueue> recoveryQueue_;
};

}  // namespace doziv
