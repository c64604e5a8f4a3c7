#include "EngineRecordingControl.h"

#include "Coordinator/RecordingCoordinator.h"

#include <mutex>

namespace doziv {
namespace {

class CoordinatorRecordingControl final : public EngineRecordingControl {
public:
    CoordinatorRecordingControl() = default;

    std::future<void> startRecording(const RecordingConfiguration& configuration) override {
        return coordinator()->startRecording(configuration);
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

private:
    // No coordinator yet means nothing was ever recorded: do not set up capture just to find that out.
    std::shared_ptr<RecordingCoordinator> existingCoordinator() const {
        std::lock_guard guard(lock_);
        return coordinator_;
    }
    // Made on first use, so that protocol and device queries need no capture set-up.
    std::shared_ptr<RecordingCoordinator> coordinator() const {
        std::lock_guard guard(lock_);
        if (!coordinator_) coordinator_ = RecordingCoordinator::make();
        return coordinator_;
    }

    mutable std::mutex lock_;
    mutable std::shared_ptr<RecordingCoordinator> coordinator_;
};

}  // namespace

std::shared_ptr<EngineRecordingControl> makeEngineRecordingControl() {
    return std::make_shared<CoordinatorRecordingControl>();
}

}  // namespace doziv
