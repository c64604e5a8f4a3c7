// Finishing before the application quits, within a fixed budget, and the one-per-session request to
// the application to stop a recording whose screen capture failed for good.
#include "Coordinator/FinalizeResumeOnceGate.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"

#include <thread>

namespace doziv {

using namespace std::chrono_literals;

RecordingCoordinator::ShutdownDisposition RecordingCoordinator::shutdownDisposition() const {
    if (isLifecycleOperationInProgress()) return ShutdownDisposition::wait;
    switch (stateMachine.state()) {
        case RecordingSessionState::preparing:
        case RecordingSessionState::starting:
        case RecordingSessionState::stopping:
        case RecordingSessionState::finalizing:
            return ShutdownDisposition::wait;
        default:
            break;
    }
    if (pipeline_->writer()) return ShutdownDisposition::stopGracefully;
    switch (stateMachine.state()) {
        case RecordingSessionState::recording:
        case RecordingSessionState::paused:
        case RecordingSessionState::error:
            return ShutdownDisposition::stopGracefully;
        default:
            return ShutdownDisposition::ready;
    }
}

std::future<bool> RecordingCoordinator::finalizeForApplicationTermination() {
    auto self = shared_from_this();
    return std::async(std::launch::async,
                      [self] { return self->performFinalizeForApplicationTermination(); });
}

bool RecordingCoordinator::performFinalizeForApplicationTermination() {
    auto self = shared_from_this();
    // The loop holds the coordinator: it goes on after the budget until nothing is left or the
    // process ends.
    auto loop = [self] {
        while (true) {
            switch (self->shutdownDisposition()) {
                case ShutdownDisposition::wait:
                    self->environment_.sleep(100ms);
                    break;
                case ShutdownDisposition::stopGracefully:
                    (void)self->performStopRecordingGracefully();
                    self->environment_.sleep(100ms);
                    break;
                case ShutdownDisposition::ready:
                    return true;
            }
        }
    };
    auto budget = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(shutdownFinalizationBudget));
    return waitForShutdown(budget, loop, environment_.scheduleAfter);
}

bool RecordingCoordinator::waitForShutdown(
    std::chrono::nanoseconds timeout, std::function<bool()> operation,
    const std::function<void(std::chrono::nanoseconds, std::function<void()>)>& scheduleAfter) {
    auto result = std::make_shared<FinalizeShutdownResult>();
    try {
        return FinalizeResumeOnceGate::awaitCompletion<bool>(
            std::make_exception_ptr(RecordingError(RecordingErrorCode::finalizationTimeout)),
            [&](FinalizeResumeOnceGate::Fire fire) { scheduleAfter(timeout, std::move(fire)); }, nullptr,
            [result, operation = std::move(operation)](FinalizeResumeOnceGate::Done done) {
                std::thread([result, operation, done = std::move(done)] {
                    try {
                        result->set(operation());
                    } catch (const std::exception& error) {
                        logError("Coordinator", "⚠️ Termination finalization failed: {}", error.what());
                    }
                    done();
                }).detach();
            },
            [result](bool) { return result->get(); });
    } catch (const RecordingError&) {
        return false;
    }
}

void RecordingCoordinator::requestCaptureFailureStop(const std::string& reason) {
    const bool enabled = defaults().isEnabledUnlessFalse("enableAutoFinalizeOnFailure");
    auto writer = pipeline_->writer();
    {
        std::lock_guard guard(statusLock);
        auto state = stateMachine.state();
        bool live = state == RecordingSessionState::recording || state == RecordingSessionState::paused;
        if (!writer || writer->status() != AssetWriterStatus::writing || hasRequestedCaptureFailureStop ||
            !enabled || !live)
            return;
        hasRequestedCaptureFailureStop = true;
    }
    logError("Coordinator",
             "🛟 Fatal screen-capture failure ({}) - requesting app-layer auto-stop to finalize "
             "the "
             "recording",
             reason);
    sendEvent(RecordingSessionEvent::CaptureFailureStopRequested{reason});
}

}  // namespace doziv
