#pragma once
// Turns input hot-plug and sleep/wake into three callbacks for the microphone, always on the main
// thread, after a hop through its own queue; the wake-up comes half a second later.
#include "Utilities/SerialQueue.h"
#include "Utilities/SystemPowerEvents.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace doziv {

enum class AudioRouteChangeReason : unsigned {
    unknown = 0,
    newDeviceAvailable = 1,
    oldDeviceUnavailable = 2,
    categoryChange = 3,
    override_ = 4,
    wakeFromSleep = 6,
    noSuitableRouteForCategory = 7,
    routeConfigurationChange = 8,
};
unsigned rawValue(AudioRouteChangeReason reason);
std::optional<AudioRouteChangeReason> audioRouteChangeReasonFromRawValue(unsigned raw);

enum class AudioInterruptionState { active, interrupted, resuming };
inline bool canCapture(AudioInterruptionState s) {
    return s != AudioInterruptionState::interrupted;
}

class AudioInterruptionDelegate {
public:
    virtual ~AudioInterruptionDelegate() = default;
    virtual void audioInterruptionDidBegin() = 0;
    virtual void audioInterruptionDidEnd(bool shouldResume) = 0;
    virtual void audioRouteDidChange(AudioRouteChangeReason reason) = 0;
};

// Where input devices come and go (the sound server's hot-plug events).
class AudioInputDeviceEvents {
public:
    enum class Change { connected, disconnected };
    virtual ~AudioInputDeviceEvents() = default;
    // `handler` may run on any thread; audio inputs only (no sink monitors). Returns a token.
    virtual uint64_t observe(std::function<void(Change)> handler) = 0;
    virtual void stopObserving(uint64_t token) = 0;
};

// The machine going to sleep and waking up.
class SystemSleepEvents {
public:
    enum class Change { willSleep, didWake };
    virtual ~SystemSleepEvents() = default;
    virtual uint64_t observe(std::function<void(Change)> handler) = 0;
    virtual void stopObserving(uint64_t token) = 0;
    // Sleep and wake out of the machine's power events; the rest of them is ignored.
    static std::shared_ptr<SystemSleepEvents> fromPowerEvents(std::shared_ptr<SystemPowerEvents> events);
    // The process-wide power monitor (logind); reports nothing where there is none.
    static std::shared_ptr<SystemSleepEvents> system();
};

class AudioInterruptionHandler : public std::enable_shared_from_this<AudioInterruptionHandler> {
public:
    static std::shared_ptr<AudioInterruptionHandler> create(
        std::shared_ptr<AudioInputDeviceEvents> devices, std::shared_ptr<SystemSleepEvents> sleep,
        std::chrono::milliseconds wakeDelay = std::chrono::milliseconds(500));
    ~AudioInterruptionHandler();

    void setDelegate(std::weak_ptr<AudioInterruptionDelegate> delegate);
    void startObserving();
    void stopObserving();
    bool isObserving() const { return isObserving_; }

private:
    AudioInterruptionHandler(std::shared_ptr<AudioInputDeviceEvents> devices,
                             std::shared_ptr<SystemSleepEvents> sleep, std::chrono::milliseconds wakeDelay);
    void hop(std::function<void(AudioInterruptionDelegate&)> call);

    std::shared_ptr<AudioInputDeviceEvents> devices_;
    std::shared_ptr<SystemSleepEvents> sleep_;
    std::chrono::milliseconds wakeDelay_;
    std::shared_ptr<std::weak_ptr<AudioInterruptionDelegate>> delegate_;
    std::mutex delegateLock_;
    bool isObserving_ = false;
    uint64_t deviceToken_ = 0, sleepToken_ = 0;
    std::shared_ptr<SerialQueue> observerQueue_;
};

}  // namespace doziv
