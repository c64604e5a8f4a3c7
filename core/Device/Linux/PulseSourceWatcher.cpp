#include "Device/Linux/PulseSourceWatcher.h"

#include "Device/Linux/PulseContext.h"

namespace doziv {

PulseSourceWatcher::PulseSourceWatcher(Handler handler) : handler_(std::move(handler)) {
    try {
        pulse_ = PulseContext::shared();
    } catch (const Error&) {
        return;  // no sound server: no microphone notices
    }
    queue_.sync([this] { refresh(false); });
    handlerId_ = pulse_->addEventHandler([this](const PulseContext::Event& event) {
        if (event.facility != PulseContext::EventFacility::source ||
            event.type == PulseContext::EventType::changed)
            return;
        // The main-loop thread only hands off; the list is read on our queue.
        queue_.async([this] { refresh(true); });
    });
}

PulseSourceWatcher::~PulseSourceWatcher() {
    if (pulse_ && handlerId_) pulse_->removeEventHandler(handlerId_);
    handlerId_ = 0;
    queue_.sync([] {});  // hand-offs already queued finish while the handler still exists
}

std::vector<HotplugNotification> PulseSourceWatcher::differences(
    const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
    std::vector<HotplugNotification> result;
    for (const auto& [name, description] : after)
        if (!before.count(name)) result.push_back({true, "microphone", name, description});
    for (const auto& [name, description] : before)
        if (!after.count(name)) result.push_back({false, "microphone", name, description});
    return result;
}

void PulseSourceWatcher::refresh(bool report) {
    std::map<std::string, std::string> now;
    try {
        for (const auto& source : pulse_->sources())
            if (!source.isMonitor)
                now.emplace(source.name, source.description.empty() ? source.name : source.description);
    } catch (const Error&) {
        return;
    }
    if (report)
        for (const auto& notification : differences(sources_, now)) handler_(notification);
    sources_ = std::move(now);
}

}  // namespace doziv
