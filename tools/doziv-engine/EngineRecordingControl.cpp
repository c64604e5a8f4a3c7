#include "EngineRecordingControl.h"

#include "Coordinator/RecordingCoordinator.h"
#include "Models/RecordingError.h"

#include <mutex>

namespace doziv {
namespace {

template <typename Work>
auto runAsync(Work work) {
    return std::async(std::launch::async, std::move(work));
}

class CoordinatorRecordingControl final : public IPCRecordingControl {
public:
    CoordinatorRecordingControl() = default;

    std::future<void> startRecording(const RecordingConfiguration& configuration) override {
        return coordinator()->startRecording(configuration);
    }
    std::future<std::filesystem::path> stopRecording() override { return coordinator()->stopRecording(); }

    // The coordinator has no pause yet: refused as a pause in the wrong state is.
    std::future<void> pauseRecording() override {
        return runAsync([] { throw RecordingError(RecordingErrorCode::cannotPause); });
    }
    std::future<void> resumeRecording() override {
        return runAsync([] { throw RecordingError(RecordingErrorCode::cannotResume); });
    }

    std::future<void> restartRecording(const RecordingConfiguration& configuration) override {
        return runAsync([coordinator = coordinator(), configuration] {
            if (canStop(coordinator->sessionState())) coordinator->performStopRecording();
            coordinator->performStartRecording(configuration);
        });
    }
    std::future<PermissionResult> requestAllPermissions() override { return coordinator()->requestAllPermissions(); }
    void setMicrophoneMuted(bool muted) override { coordinator()->setMicrophoneMuted(muted); }
    RecordingStatus status() const override { return coordinator()->status(); }
    std::string sessionStateName() const override { return std::string(rawValue(coordinator()->sessionState())); }

private:
    // Made on first use, so that protocol and device queries need no capture set-up.
    const std::shared_ptr<RecordingCoordinator>& coordinator() const {
        std::call_once(made_, [this] { coordinator_ = RecordingCoordinator::make(); });
        return coordinator_;
    }

    mutable std::once_flag made_;
    mutable std::shared_ptr<RecordingCoordinator> coordinator_;
};

}  // namespace

std::shared_ptr<IPCRecordingControl> makeEngineRecordingControl() {
    return std::make_shared<CoordinatorRecordingControl>();
}

}  // namespace doziv
