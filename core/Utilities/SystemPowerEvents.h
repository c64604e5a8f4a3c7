#pragma once
// What the machine and the user's session are about to do, for the observers that stop a recording
// gracefully: power-off, sleep and wake, the session being switched away or back, locked or ended.
// On Linux these come from logind (Linux/LogindMonitor); without it nothing is ever reported.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace doziv {

class SystemPowerEvents {
public:
    enum class Event {
        willPowerOff,  // power-off or reboot has begun
        willSleep,
        didWake,
        sessionResignedActive,  // another session took the seat (user switching)
        sessionBecameActive,
        sessionLocked,
        sessionUnlocked,
        sessionEnded,  // the user's session was closed (log out)
    };
    static std::string description(Event event) {
        switch (event) {
            case Event::willPowerOff:
                return "willPowerOff";
            case Event::willSleep:
                return "willSleep";
            case Event::didWake:
                return "didWake";
            case Event::sessionResignedActive:
                return "sessionResignedActive";
            case Event::sessionBecameActive:
                return "sessionBecameActive";
            case Event::sessionLocked:
                return "sessionLocked";
            case Event::sessionUnlocked:
                return "sessionUnlocked";
            case Event::sessionEnded:
                return "sessionEnded";
        }
        return "unknown";
    }

    using Handler = std::function<void(Event)>;
    virtual ~SystemPowerEvents() = default;

    // False when the source of these events is missing (no system bus, no logind): handlers never run.
    virtual bool isAvailable() const = 0;
    // Handlers run on the monitor's own thread, one event at a time; they may call stopObserving().
    virtual uint64_t observe(Handler handler) = 0;
    virtual void stopObserving(uint64_t token) = 0;

    // From a willPowerOff or willSleep handler: keeps the system waiting (no longer than its own limit)
    // until the returned token is released, so a recording can be finished first. Null elsewhere, or
    // when the system grants no delay.
    virtual std::shared_ptr<void> delayTransition() { return nullptr; }

    // logind on the system bus, one instance shared by every caller while any of them holds it.
    static std::shared_ptr<SystemPowerEvents> system();
};

// Handler bookkeeping shared by the implementations: handlers are called outside the lock, so one may
// remove itself or others while an event is being delivered.
class SystemPowerEventHandlers {
public:
    uint64_t add(SystemPowerEvents::Handler handler) {
        std::lock_guard guard(lock_);
        uint64_t token = next_++;
        handlers_.emplace(token, std::make_shared<SystemPowerEvents::Handler>(std::move(handler)));
        return token;
    }
    void remove(uint64_t token) {
        std::lock_guard guard(lock_);
        handlers_.erase(token);
    }
    void deliver(SystemPowerEvents::Event event) {
        std::vector<std::pair<uint64_t, std::shared_ptr<SystemPowerEvents::Handler>>> snapshot;
        {
            std::lock_guard guard(lock_);
            snapshot.assign(handlers_.begin(), handlers_.end());
        }
        for (auto& [token, handler] : snapshot) {
            if (isObserving(token)) (*handler)(event);
        }
    }
    bool isObserving(uint64_t token) const {
        std::lock_guard guard(lock_);
        return handlers_.count(token) != 0;
    }

private:
    mutable std::mutex lock_;
    uint64_t next_ = 1;
    std::map<uint64_t, std::shared_ptr<SystemPowerEvents::Handler>> handlers_;
};

// Events sent by hand, for tests of the observers.
class ManualSystemPowerEvents : public SystemPowerEvents {
public:
    explicit ManualSystemPowerEvents(bool available = true) : available_(available) {}
    bool isAvailable() const override { return available_; }
    uint64_t observe(Handler handler) override { return handlers_.add(std::move(handler)); }
    void stopObserving(uint64_t token) override { handlers_.remove(token); }
    // Delivered on the calling thread; nothing is delivered while unavailable.
    void send(Event event) {
        if (available_) handlers_.deliver(event);
    }

private:
    const bool available_;
    SystemPowerEventHandlers handlers_;
};

}  // namespace doziv
