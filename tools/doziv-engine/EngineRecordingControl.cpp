#include "EngineRecordingControl.h"

#include "Coordinator/RecordingCoordinator.h"

#include <fmt/format.h>

#include <mutex>

namespace doziv {
namespace {

class CoordinatorRecordingControl final : public EngineRecordingControl {
public:
    explicit CoordinatorRecordingControl(bool studioMode) : studioMode_(studioMode) {}

    std::future<void> startRecording(const RecordingConfiguration& configuration) override {
        if (!studioMode_) return coordinator()->startRecording(configuration);
        RecordingConfiguration studio = configuration;
        studio.studioMode = true;
        return coordinator()->startRecording(studio);
    }
    std::future<std::filesystem::path> stopRecording() override { return coordinator()->stopRecording(); }
    std::future<void> pauseRecording() override { return coordinator()->pauseRecording(); }
    std::future<void> resumeRecording() override { return coordinator()->resumeRecording(); }
    std::future<void> restartRecording(const RecordingConfiguration& configuration) override {
        return coordinator()->restartRecording(configuration);
    }
    std::future<PermissionResult> requestAllPermissions() override {
        return coordinator()->requestAllPermissions();
    }
    void setMicrophoneMuted(bool muted) override { coordinator()->setMicrophoneMuted(muted); }
    RecordingStatus status() const override { return coordinator()->status(); }
    std::string sessionStateName() const override {
        return std::string(rawValue(coordinator()->sessionState()));
    }

    std::optional<std::filesystem::path> stopRecordingGracefully() override {
        auto current = existingCoordinator();
        if (!current) return std::nullopt;
        return current->performStopRecordingGracefully();
    }
    bool isRecording() const override {
        auto current = existingCoordinator();
        return current && current->status().isRecording;
    }

    void setOnStopRequested(StopRequested callback) override {
        std::lock_guard guard(lock_);
        onStopRequested_ = std::move(callback);
    }

private:
    bool studioMode_ = false;

    void onSessionEvent(const RecordingSessionEvent& event) const {
        std::optional<std::string> what;
        if (const auto* writer = event.as<RecordingSessionEvent::WriterFailureStopRequested>()) {
            what = "writing the recording failed (" + writer->reason + ")";
        } else if (const auto* disk = event.as<RecordingSessionEvent::DiskSpaceCriticalStopRequested>()) {
            what = fmt::format("the disk is almost full ({:.1f} GB left)", disk->availableGB);
        } else if (const auto* capture = event.as<RecordingSessionEvent::CaptureFailureStopRequested>()) {
            what = "screen capture failed (" + capture->reason + ")";
        }
        if (!what) return;
        StopRequested callback;
        {
            std::lock_guard guard(lock_);
            callback = onStopRequested_;
        }
        if (callback) callback(*what);
    }

    // No coordinator yet means nothing was ever recorded: do not set up capture just to find that out.
    std::shared_ptr<RecordingCoordinator> existingCoordinator() const {
        std::lock_guard guard(lock_);
        return coordinator_;
    }
    // Made on first use, so that protocol and device queries need no capture set-up.
    std::shared_ptr<RecordingCoordinator> coordinator() const {
        std::lock_guard guard(lock_);
        if (!coordinator_) {
            coordinator_ = RecordingCoordinator::make();
            coordinator_->setOnSessionEvent(
                [this](const RecordingSessionEvent& event) { onSessionEvent(event); });
        }
        return coordinator_;
    }

    mutable std::mutex lock_;
    mutable std::shared_ptr<RecordingCoordinator> coordinator_;
    StopRequested onStopRequested_;
};

}  // namespace

std::shared_ptr<EngineRecordingControl> makeEngineRecordingControl(bool studioMode) {
    return std::make_shared<CoordinatorRecordingControl>(studioMode);
}

}  // namespace doziv
