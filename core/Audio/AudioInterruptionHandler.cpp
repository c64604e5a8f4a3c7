#include "Audio/AudioInterruptionHandler.h"

#include "Utilities/MainThread.h"

namespace doziv {

unsigned rawValue(AudioRouteChangeReason reason) {
    return static_cast<unsigned>(reason);
}

std::optional<AudioRouteChangeReason> audioRouteChangeReasonFromRawValue(unsigned raw) {
    if (raw == 5 || raw > 8) return std::nullopt;
    return static_cast<AudioRouteChangeReason>(raw);
}

namespace {
class PowerSleepEvents : public SystemSleepEvents {
public:
    explicit PowerSleepEvents(std::shared_ptr<SystemPowerEvents> events) : events_(std::move(events)) {}
    uint64_t observe(std::function<void(Change)> handler) override {
        return events_->observe([handler = std::move(handler)](SystemPowerEvents::Event event) {
            if (event == SystemPowerEvents::Event::willSleep) handler(Change::willSleep);
            if (event == SystemPowerEvents::Event::didWake) handler(Change::didWake);
        });
    }
    void stopObserving(uint64_t token) override { events_->stopObserving(token); }

private:
    std::shared_ptr<SystemPowerEvents> events_;
};
}  // namespace

std::shared_ptr<SystemSleepEvents> SystemSleepEvents::fromPowerEvents(
    std::shared_ptr<SystemPowerEvents> events) {
    if (!events) return nullptr;
    return std::make_shared<PowerSleepEvents>(std::move(events));
}

std::shared_ptr<SystemSleepEvents> SystemSleepEvents::system() {
    // One monitor (one bus connection and thread) for every microphone of the process.
    static const auto shared = fromPowerEvents(SystemPowerEvents::system());
    return shared;
}

std::shared_ptr<AudioInterruptionHandler> AudioInterruptionHandler::create(
    std::shared_ptr<AudioInputDeviceEvents> devices, std::shared_ptr<SystemSleepEvents> sleep,
    std::chrono::milliseconds wakeDelay) {
    return std::shared_ptr<AudioInterruptionHandler>(
        new AudioInterruptionHandler(std::move(devices), std::move(sleep), wakeDelay));
}

AudioInterruptionHandler::AudioInterruptionHandler(std::shared_ptr<AudioInputDeviceEvents> devices,
                                                   std::shared_ptr<SystemSleepEvents> sleep,
                                                   std::chrono::milliseconds wakeDelay)
    : devices_(std::move(devices)),
      sleep_(std::move(sleep)),
      wakeDelay_(wakeDelay),
      delegate_(std::make_shared<std::weak_ptr<AudioInterruptionDelegate>>()),
      observerQueue_(std::make_shared<SerialQueue>("com.doziv.audio-interruption")) {}

AudioInterruptionHandler::~AudioInterruptionHandler() {
    stopObserving();
}

void AudioInterruptionHandler::setDelegate(std::weak_ptr<AudioInterruptionDelegate> delegate) {
    std::lock_guard g(delegateLock_);
    *delegate_ = std::move(delegate);
}

void AudioInterruptionHandler::hop(std::function<void(AudioInterruptionDelegate&)> call) {
    // Every hop holds the handler weakly: a released handler delivers nothing.
    std::weak_ptr<AudioInterruptionHandler> weak = weak_from_this();
    observerQueue_->async([weak, call = std::move(call)] {
        MainThread::post([weak, call] {
            auto self = weak.lock();
            if (!self) return;
            std::shared_ptr<AudioInterruptionDelegate> delegate;
            {
                std::lock_guard g(self->delegateLock_);
                delegate = self->delegate_->lock();
            }
            if (delegate) call(*delegate);
        });
    });
}

void AudioInterruptionHandler::startObserving() {
    if (isObserving_) return;
    isObserving_ = true;
    std::weak_ptr<AudioInterruptionHandler> weak = weak_from_this();
    if (devices_) {
        deviceToken_ = devices_->observe([weak](AudioInputDeviceEvents::Change change) {
            auto self = weak.lock();
            if (!self) return;
            const auto reason = change == AudioInputDeviceEvents::Change::connected
                                    ? AudioRouteChangeReason::newDeviceAvailable
                                    : AudioRouteChangeReason::oldDeviceUnavailable;
            self->hop([reason](AudioInterruptionDelegate& d) { d.audioRouteDidChange(reason); });
        });
    }
    if (sleep_) {
        sleepToken_ = sleep_->observe([weak](SystemSleepEvents::Change change) {
            auto self = weak.lock();
            if (!self) return;
            if (change == SystemSleepEvents::Change::willSleep) {
                self->hop([](AudioInterruptionDelegate& d) { d.audioInterruptionDidBegin(); });
                return;
            }
            // The wake-up waits half a second on the main thread's behalf, then both callbacks follow.
            std::weak_ptr<AudioInterruptionHandler> w = self;
            self->observerQueue_->async([w] {
                MainThread::post([w] {
                    auto s = w.lock();
                    if (!s) return;
                    s->observerQueue_->asyncAfter(s->wakeDelay_, [w] {
                        MainThread::post([w] {
                            auto h = w.lock();
                            if (!h) return;
                            std::shared_ptr<AudioInterruptionDelegate> delegate;
                            {
                                std::lock_guard g(h->delegateLock_);
                                delegate = h->delegate_->lock();
                            }
                            if (!delegate) return;
                            delegate->audioRouteDidChange(AudioRouteChangeReason::wakeFromSleep);
                            delegate->audioInterruptionDidEnd(true);
                        });
                    });
                });
            });
        });
    }
}

void AudioInterruptionHandler::stopObserving() {
    if (!isObserving_) return;
    isObserving_ = false;
    if (devices_) devices_->stopObserving(deviceToken_);
    if (sleep_) sleep_->stopObserving(sleepToken_);
}

}  // namespace doziv
