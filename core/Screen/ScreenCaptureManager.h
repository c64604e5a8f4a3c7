#pragma once
// The screen source: at most one stream at a time over a display, a window or a display region,
// live window exclusions, restarts after stream failures and display change reports.
#include "Models/DeviceHealthState.h"
#include "Protocols/ScreenCaptureService.h"
#include "Screen/ScreenStreamBackend.h"
#include "Utilities/SerialQueue.h"
#include "Video/TimestampSynchronizer.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace doziv {

class ScreenCaptureManager : public ScreenCaptureService,
                             public std::enable_shared_from_this<ScreenCaptureManager> {
public:
    // Over the screen back end the session offers (ScreenBackendRegistry).
    static std::shared_ptr<ScreenCaptureManager> make();
    static std::shared_ptr<ScreenCaptureManager> make(std::shared_ptr<ScreenStreamBackend> backend);
    ~ScreenCaptureManager() override;

    // MARK: ScreenCaptureService
    bool isCapturing() const override;
    void start(const ScreenCaptureConfiguration& configuration) override;
    void stop() override;
    bool requestPermission() override;
    std::vector<AvailableDisplay> getAvailableDisplays() override;

    // MARK: Mid-stream changes
    void updateSourceRect(const Rect& rect);
    void setCursorCaptureEnabled(bool enabled);
    bool isCursorCaptureEnabled() const;

    // MARK: State
    void setTimestampSynchronizer(std::shared_ptr<TimestampSynchronizer> synchronizer);
    std::pair<int64_t, int64_t> frameStatistics() const {
        return {totalFrames_.load(), framesDropped_.load()};
    }
    std::pair<int64_t, int64_t> outputDimensions() const;
    DeviceHealthState healthState() const;
    void resetHealth();
    std::optional<ScreenCaptureConfiguration> currentConfiguration() const;
    std::optional<uint32_t> currentDisplayId() const;

    // MARK: Callbacks (besides onError, onVideoFrame, onSystemAudio)
    std::function<void()> onFrameDropped;
    std::function<void(const std::string& displayId)> onDisplayDisconnected;
    std::function<void(const std::string& displayId)> onDisplayReconfigured;
    std::function<void(int attempt, int maximumAttempts)> onRecoveryAttempt;
    std::function<void()> onRecoverySuccess;
    std::function<void(std::exception_ptr)> onRecoveryFailed;
    std::function<void()>
        onOverlayExclusionReapplyFailed;  // awaited: runs to its end before recovery goes on

    // MARK: Live content filter (display and region streams)
    void excludeAdditionalWindows(const std::vector<uint32_t>& windowIDs);
    void revokeAdditionalWindowExclusions(const std::vector<uint32_t>& windowIDs);
    // Leaves the desktop, notification bubbles and, with includePanels, the desktop's panels out.
    void setPresentationExclusion(bool enabled, bool includePanels);
    bool isPresentationExclusionEnabled() const;
    std::set<uint32_t> additionalExcludedWindowIDs() const;
    bool overlayCompositionSessionActive() const;

    // MARK: Type-level rules
    // The applications showing notification bubbles, left out of every display stream.
    static std::vector<ShareableApplication> notificationCenterApps(const ShareableContent& content);
    static std::pair<int64_t, int64_t> regionCaptureOutputSize(const Rect& sourceRect,
                                                               int64_t configuredWidth,
                                                               int64_t configuredHeight);
    static bool isPresentationExcludedWindow(WindowRole role, bool includePanels);
    static std::vector<ShareableWindow> presentationExcludedWindows(const ShareableContent& content,
                                                                    bool includePanels);
    static bool shouldCommitPresentationExclusion(bool enabled, int64_t excludedWindowCount) {
        return !(enabled && excludedWindowCount <= 0);
    }
    static bool isCompleteScreenFrame(const ScreenSample& sample);
    static bool isRecoverableError(const std::exception_ptr& error);

    // Recovery timing (tests shorten it).
    void setRecoveryDelayForTesting(std::chrono::milliseconds delay) { recoveryDelay_ = delay; }
    static constexpr int maxRecoveryAttempts = 3;
    int recoveryAttempts() const;

    // The platform stream's stop report (the stream delegate).
    void streamDidStopWithError(std::exception_ptr error);
    void handleDisplayReconfiguration(uint32_t displayId, uint32_t flags);

private:
    explicit ScreenCaptureManager(std::shared_ptr<ScreenStreamBackend> backend);
    void registerDisplayCallback();
    void startStream(const ScreenCaptureConfiguration& configuration, bool isRecoveryRestart);
    void routeSample(const ScreenSample& sample, ScreenStreamOutputType type,
                     const std::shared_ptr<TimestampSynchronizer>& synchronizer);
    void enqueueFilterMutation(std::function<void()> operation);
    ContentFilter buildLiveContentFilter(const ShareableContent& content,
                                         const std::set<uint32_t>& extraWindowIDs);
    void applyAdditionalWindowExclusions(const std::vector<uint32_t>& windowIDs);
    void applyPresentationExclusion(bool enabled, bool includePanels);
    void attemptRecovery(std::exception_ptr error);
    void performRecovery(ScreenCaptureConfiguration configuration, std::exception_ptr originalError);
    void resetRecoveryState();
    StreamConfiguration baseStreamConfiguration(int64_t width, int64_t height, int64_t frameRate,
                                                bool showsCursor) const;

    std::shared_ptr<ScreenStreamBackend> backend_;
    SerialQueue captureQueue_{"com.doziv.screencapture"};
    SerialQueue recoveryQueue_{"com.doziv.screen-recovery"};
    SerialQueue filterQueue_{"com.doziv.screen-filter"};  // the chain of filter changes, one at a time
    SerialQueue taskQueue_{"com.doziv.screen-tasks"};     // stop and restart tasks

    mutable std::mutex capturingLock_;
    bool isCapturing_ = false;

    // Everything below is guarded by stateMutex_, never held across a back-end call.
    mutable std::recursive_mutex stateMutex_;
    std::shared_ptr<ScreenStream> stream_;
    std::shared_ptr<TimestampSynchronizer> timestampSynchronizer_;
    std::optional<uint32_t> currentDisplayId_;
    int64_t originalWidth_ = 0, originalHeight_ = 0, originalFrameRate_ = 30;
    bool originalShowsCursor_ = true;
    uint32_t originalPixelFormat_ = 0x42475241;
    DeviceHealthState healthState_ = DeviceHealthState::healthy;
    std::optional<ScreenCaptureConfiguration> currentConfiguration_;
    int recoveryAttempts_ = 0;
    std::chrono::milliseconds recoveryDelay_{1000};
    bool isRecovering_ = false;
    std::set<uint32_t> additionalExcludedWindowIDs_;
    bool presentationExclusionEnabled_ = false;
    bool presentationExclusionIncludesPanels_ = true;
    bool overlayCompositionSessionActive_ = false;

    std::atomic<int64_t> framesDropped_{0};
    std::atomic<int64_t> totalFrames_{0};
    std::shared_ptr<void> displayCallbackToken_;
    bool displayCallbackRegistered_ = false;
};

}  // namespace doziv
