#include "Coordinator/LifecycleGate.h"

#include "Utilities/Log.h"

namespace doziv {

LifecycleGate::LifecycleGate(std::shared_ptr<Clock> clock, double staleSeconds)
    : clock_(std::move(clock)), staleSeconds_(staleSeconds) {}

std::optional<uint64_t> LifecycleGate::begin(const char* staleLogLine) {
    std::lock_guard guard(lock_);
    if (inProgress_ && startTime_) {
        double age = std::chrono::duration<double>(clock_->now() - *startTime_).count();
        if (age > staleSeconds_) {
            logWarning("Coordinator", "{}{:.1f}s), forcing reset", staleLogLine, staleSeconds_);
            inProgress_ = false;
            startTime_.reset();
        }
    }
    if (inProgress_) return std::nullopt;
    inProgress_ = true;
    startTime_ = clock_->now();
    ownerToken_ = nextToken_++;
    return ownerToken_;
}

std::optional<uint64_t> LifecycleGate::tryBegin() {
    std::lock_guard guard(lock_);
    if (inProgress_) return std::nullopt;
    inProgress_ = true;
    startTime_.reset();
    ownerToken_ = nextToken_++;
    return ownerToken_;
}

void LifecycleGate::end(uint64_t token) {
    std::lock_guard guard(lock_);
    // A flag taken over by a later operation belongs to it now.
    if (ownerToken_ != token) return;
    inProgress_ = false;
    startTime_.reset();
}

bool LifecycleGate::isInProgress() const {
    std::lock_guard guard(lock_);
    return inProgress_;
}

void LifecycleGate::holdAsOtherOwner(std::chrono::nanoseconds startTime, uint64_t token) {
    std::lock_guard guard(lock_);
    inProgress_ = true;
    startTime_ = startTime;
    ownerToken_ = token;
}

}  // namespace doziv
