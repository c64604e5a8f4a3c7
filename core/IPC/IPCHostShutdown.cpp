#include "IPC/IPCHostShutdown.h"

#include "Utilities/Log.h"

#include <condition_variable>
#include <mutex>

namespace doziv {

struct IPCHostShutdown::State {
    GracefulStop gracefulStop;
    EndRequested onEndRequested;
    mutable std::mutex lock;
    std::condition_variable finished;
    bool requested = false;
    bool done = false;
    std::optional<Path> result;

    std::optional<Path> end(const std::string& reason, const GracefulStop& stop) {
        std::unique_lock guard(lock);
        if (requested) {
            finished.wait(guard, [this] { return done; });
            return result;
        }
        requested = true;
        guard.unlock();

        logInfo("IPCHost", "Ending: {}", reason);
        if (onEndRequested) onEndRequested(reason);
        std::optional<Path> stopped;
        try {
            if (stop) {
                stopped = stop();
            } else if (gracefulStop) {
                stopped = gracefulStop();
            }
        } catch (const std::exception& error) {
            logError("IPCHost", "Graceful stop failed: {}", error.what());
        }

        guard.lock();
        result = stopped;
        done = true;
        finished.notify_all();
        return stopped;
    }
};

IPCHostShutdown::IPCHostShutdown(GracefulStop gracefulStop, EndRequested onEndRequested)
    : state_(std::make_shared<State>()) {
    state_->gracefulStop = std::move(gracefulStop);
    state_->onEndRequested = std::move(onEndRequested);
}

IPCHostShutdown::~IPCHostShutdown() {
    if (events_) events_->stopObserving(observation_);
}

bool IPCHostShutdown::watch(std::shared_ptr<SystemPowerEvents> events) {
    if (!events) return false;
    if (events_) events_->stopObserving(observation_);
    events_ = std::move(events);
    // The events object runs its own handlers, so it outlives each call; the state is shared.
    SystemPowerEvents* source = events_.get();
    observation_ = events_->observe([state = state_, source](SystemPowerEvents::Event event) {
        using Event = SystemPowerEvents::Event;
        // Sleep and a switched or locked session leave the recording running: it goes on after them.
        if (event != Event::willPowerOff && event != Event::sessionEnded) return;
        // Held until the master is finished, so power-off waits for it (within logind's own limit).
        auto delay = event == Event::willPowerOff ? source->delayTransition() : nullptr;
        (void)state->end(SystemPowerEvents::description(event), {});
    });
    return events_->isAvailable();
}

std::optional<IPCHostShutdown::Path> IPCHostShutdown::end(const std::string& reason,
                                                          const GracefulStop& stop) {
    return state_->end(reason, stop);
}

bool IPCHostShutdown::endRequested() const {
    std::lock_guard guard(state_->lock);
    return state_->requested;
}

}  // namespace doziv
