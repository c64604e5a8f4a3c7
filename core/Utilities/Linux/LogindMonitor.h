#pragma once
// logind's power and session signals over D-Bus (sd-bus), on a thread of its own:
//   Manager  PrepareForShutdown(true)  -> willPowerOff    (false, a cancelled shutdown, is ignored)
//            PrepareForSleep(true/false) -> willSleep / didWake
//            SessionRemoved(id, our session) -> sessionEnded
//   Session  Lock / Unlock -> sessionLocked / sessionUnlocked
//            "Active" changing -> sessionResignedActive / sessionBecameActive
// A "delay" inhibitor lock on shutdown and sleep is held while nothing is under way, so that logind
// waits (at most its InhibitDelayMaxSec) for the willPowerOff and willSleep observers; it is let go once
// they and every delayTransition() token are done, and taken again after waking or a cancelled shutdown.
// Only signals sent by the connection that currently owns the service's name count; anyone else on the
// bus could send a look-alike. Without the bus or the service the monitor is unavailable and silent.
#include "Utilities/SystemPowerEvents.h"

#include <systemd/sd-bus.h>

#include <optional>
#include <string>
#include <thread>

namespace doziv {

class LogindMonitor : public SystemPowerEvents {
public:
    enum class Bus { system, session };
    struct Options {
        Bus bus = Bus::system;
        std::string service = "org.freedesktop.login1";
        std::string managerPath = "/org/freedesktop/login1";
        // The session to watch; when absent, the manager's GetSession("auto") answers (this process's
        // session, else the user's graphical one).
        std::optional<std::string> sessionPath;
        bool delayTransitions = true;
    };

    LogindMonitor();
    explicit LogindMonitor(Options options);
    ~LogindMonitor() override;
    LogindMonitor(const LogindMonitor&) = delete;
    LogindMonitor& operator=(const LogindMonitor&) = delete;

    bool isAvailable() const override { return available_; }
    uint64_t observe(Handler handler) override { return handlers_.add(std::move(handler)); }
    void stopObserving(uint64_t token) override { handlers_.remove(token); }
    std::shared_ptr<void> delayTransition() override;

    // The session whose events are watched, or none when it could not be found.
    const std::optional<std::string>& sessionPath() const { return sessionPath_; }

private:
    bool connect();
    bool addMatches();
    void resolveSession();
    void readInitialActive();
    void run();
    bool fromService(sd_bus_message* message) const;
    // A signal the service sent on our own session's object.
    bool aboutOwnSession(sd_bus_message* message) const;
    void deliver(Event event) { handlers_.deliver(event); }
    void activeChanged(bool active);
    void takeDelayLock();
    void deliverTransition(Event event);

    static int onPrepareForShutdown(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int onPrepareForSleep(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int onSessionRemoved(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int onLock(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int onUnlock(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int onPropertiesChanged(sd_bus_message* m, void* userdata, sd_bus_error* error);
    static int onNameOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error* error);

    Options options_;
    sd_bus* bus_ = nullptr;
    bool available_ = false;
    std::optional<std::string> sessionPath_;
    // Touched only on the monitor's thread once it runs.
    std::string owner_;
    std::optional<bool> active_;
    int wakeFd_ = -1;
    std::thread thread_;
    SystemPowerEventHandlers handlers_;
    // The inhibitor's descriptor, shared by the tokens handed out; closing it lets the system go on.
    std::mutex delayLock_;
    std::shared_ptr<void> idleDelay_;     // held between transitions
    std::shared_ptr<void> pendingDelay_;  // handed out during a willPowerOff/willSleep delivery
};

}  // namespace doziv
