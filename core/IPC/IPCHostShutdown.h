#pragma once
// What a host of the command handler does when it is told to end (a stop signal, power-off, the user's
// session closing): one graceful stop of the recording, whoever asks first, and every other asker
// waits for that stop's result. Power-off keeps the system waiting while the stop runs.
#include "Utilities/SystemPowerEvents.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace doziv {

class IPCHostShutdown {
public:
    using Path = std::filesystem::path;
    // Finishes the running recording; its master, or nullopt when nothing was saved.
    using GracefulStop = std::function<std::optional<Path>()>;
    // Told first when an end is asked for, before the stop runs (a host wakes its main loop with it).
    // May run on any thread.
    using EndRequested = std::function<void(const std::string& reason)>;

    explicit IPCHostShutdown(GracefulStop gracefulStop, EndRequested onEndRequested = {});
    ~IPCHostShutdown();
    IPCHostShutdown(const IPCHostShutdown&) = delete;
    IPCHostShutdown& operator=(const IPCHostShutdown&) = delete;

    // Power-off and session end stop the recording on the events' thread. Returns whether the events
    // have a source at all (logind is missing without a system bus).
    bool watch(std::shared_ptr<SystemPowerEvents> events);

    // Runs the stop once: `stop` when given (a host ending on its own, with the ordinary stop), else the
    // graceful stop. A later or concurrent call returns the first one's result, so a power-off that
    // comes meanwhile keeps the system waiting until that stop is done.
    std::optional<Path> end(const std::string& reason, const GracefulStop& stop = {});
    bool endRequested() const;

private:
    struct State;
    // Shared with the events' handler, which may still be running when this object goes.
    std::shared_ptr<State> state_;
    std::shared_ptr<SystemPowerEvents> events_;
    uint64_t observation_ = 0;
};

}  // namespace doziv
