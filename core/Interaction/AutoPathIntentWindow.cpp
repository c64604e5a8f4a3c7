#include "Interaction/AutoPathIntentWindow.h"

#include <algorithm>

namespace doziv {

bool AutoPathIntentWindow::isOpen(double now) {
    std::lock_guard lock(mutex_);
    if (!closesAt_) return false;
    if (now >= *closesAt_) {
        closesAt_.reset();
        return false;
    }
    return true;
}

void AutoPathIntentWindow::close() {
    std::lock_guard lock(mutex_);
    closesAt_.reset();
}

bool AutoPathIntentWindow::openOrExtend(double now) {
    std::lock_guard lock(mutex_);
    const bool anew = !closesAt_ || now >= *closesAt_;
    closesAt_ = now + deadline;
    lastInteraction_ = now;
    if (anew) ++openCount_;
    return anew;
}

bool AutoPathIntentWindow::extendIfOpen(double now) {
    std::lock_guard lock(mutex_);
    if (!closesAt_ || now >= *closesAt_) return false;
    closesAt_ = now + deadline;
    lastInteraction_ = now;
    return true;
}

bool AutoPathIntentWindow::extendForMotion(double now) {
    std::lock_guard lock(mutex_);
    if (!closesAt_) return false;
    const double candidate = std::min(lastInteraction_ + deadline + motionExtensionCap, now + deadline);
    if (*closesAt_ < candidate) {
        closesAt_ = candidate;
        return true;
    }
    return false;
}

int64_t AutoPathIntentWindow::timesOpened() const {
    std::lock_guard lock(mutex_);
    return openCount_;
}

std::optional<double> AutoPathIntentWindow::closesAt() const {
    std::lock_guard lock(mutex_);
    return closesAt_;
}

}  // namespace doziv
