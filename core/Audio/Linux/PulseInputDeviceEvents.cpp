#include "Audio/Linux/PulseInputDeviceEvents.h"

#include "Utilities/SerialQueue.h"

#include <mutex>

namespace doziv {

namespace {
// One lasting queue for look-ups: a queue owned by a handler could be joined by whoever drops the
// handler last, possibly while its work waits for the sound server's lock.
SerialQueue& hotplugQueue() {
    static SerialQueue queue("com.doziv.audio-hotplug");
    return queue;
}
}  // namespace

PulseInputDeviceEvents::PulseInputDeviceEvents(std::shared_ptr<PulseContext> context)
    : context_(std::move(context)) {
    for (const auto& s : context_->sources())
        if (!s.isMonitor) inputs_.insert(s.index);
}

uint64_t PulseInputDeviceEvents::observe(std::function<void(Change)> handler) {
    auto ctx = context_;
    auto known = std::make_shared<std::pair<std::mutex, std::set<uint32_t>>>();
    known->second = inputs_;
    std::weak_ptr<PulseContext> weakContext = ctx;
    return ctx->addEventHandler([handler, known, weakContext](const PulseContext::Event& e) {
        if (e.facility != PulseContext::EventFacility::source) return;
        if (e.type == PulseContext::EventType::removed) {
            bool wasInput;
            {
                std::lock_guard g(known->first);
                wasInput = known->second.erase(e.index) > 0;
            }
            if (wasInput) handler(Change::disconnected);
        } else if (e.type == PulseContext::EventType::added) {
            // Queries cannot run on the main-loop thread: look the source up from a worker.
            hotplugQueue().async([handler, known, weakContext, index = e.index] {
                auto c = weakContext.lock();
                if (!c) return;
                for (const auto& s : c->sources()) {
                    if (s.index != index || s.isMonitor) continue;
                    {
                        std::lock_guard g(known->first);
                        known->second.insert(index);
                    }
                    handler(Change::connected);
                }
            });
        }
    });
}

void PulseInputDeviceEvents::stopObserving(uint64_t token) {
    context_->removeEventHandler(token);
}

}  // namespace doziv
