#include "Screen/DisplayCaptureContext.h"

#include <fmt/format.h>

namespace doziv {

std::string DisplayCaptureContext::nameFor(size_t position, int64_t width, int64_t height) {
    return fmt::format("Display {} ({}x{})", position, width, height);
}

void DisplayCaptureContext::incrementFramesWritten() {
    std::lock_guard lock(lock_);
    ++framesWritten_;
}
void DisplayCaptureContext::incrementFramesDropped() {
    std::lock_guard lock(lock_);
    ++framesDropped_;
}
void DisplayCaptureContext::setHealthState(DeviceHealthState state) {
    std::lock_guard lock(lock_);
    healthState_ = state;
}
void DisplayCaptureContext::setActive(bool active) {
    std::lock_guard lock(lock_);
    isActive_ = active;
}
int64_t DisplayCaptureContext::framesWritten() const {
    std::lock_guard lock(lock_);
    return framesWritten_;
}
int64_t DisplayCaptureContext::framesDropped() const {
    std::lock_guard lock(lock_);
    return framesDropped_;
}
DeviceHealthState DisplayCaptureContext::healthState() const {
    std::lock_guard lock(lock_);
    return healthState_;
}
bool DisplayCaptureContext::isActive() const {
    std::lock_guard lock(lock_);
    return isActive_;
}
void DisplayCaptureContext::setStream(std::shared_ptr<ScreenStream> stream) {
    std::lock_guard lock(lock_);
    stream_ = std::move(stream);
}
std::shared_ptr<ScreenStream> DisplayCaptureContext::stream() const {
    std::lock_guard lock(lock_);
    return stream_;
}

}  // namespace doziv
