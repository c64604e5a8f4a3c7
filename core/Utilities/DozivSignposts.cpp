#include "Utilities/DozivSignposts.h"

#include "Utilities/DozivRuvozoduLog.h"

#include <fmt/format.h>

#include <atomic>
#include <mutex>

namespace doziv {
namespace {

std::atomic<bool> enabled{true};
std::atomic<uint64_t> nextId{1};

std::mutex& clockLock() {
    static std::mutex lock;
    return lock;
}
std::shared_ptr<Clock>& clockSlot() {
    static std::shared_ptr<Clock> clock = Clock::system();
    return clock;
}
std::chrono::nanoseconds now() {
    std::shared_ptr<Clock> clock;
    {
        std::lock_guard guard(clockLock());
        clock = clockSlot();
    }
    return clock->now();
}

}  // namespace

DozivSignposts::Interval& DozivSignposts::Interval::operator=(Interval&& other) noexcept {
    if (this != &other) {
        end();
        name_ = std::exchange(other.name_, nullptr);
        id_ = other.id_;
        start_ = other.start_;
    }
    return *this;
}

void DozivSignposts::Interval::end() {
    const char* name = std::exchange(name_, nullptr);
    if (!name) return;
    double ms = std::chrono::duration<double, std::milli>(now() - start_).count();
    // Intervals are timing detail (one pair per render step): debug on the ordinary route.
    DozivRuvozoduLog::log(fmt::format("[{}:{}] end {} #{} ({:.3f} ms)", subsystem, category, name, id_, ms),
                          LogLevel::debug);
}

DozivSignposts::Interval DozivSignposts::beginInterval(const char* name) {
    Interval interval;
    if (!name || !enabled.load()) return interval;
    interval.name_ = name;
    interval.id_ = nextId.fetch_add(1);
    DozivRuvozoduLog::log(fmt::format("[{}:{}] begin {} #{}", subsystem, category, name, interval.id_),
                          LogLevel::debug);
    interval.start_ = now();
    return interval;
}

void DozivSignposts::setEnabled(bool value) {
    enabled = value;
}
bool DozivSignposts::isEnabled() {
    return enabled.load();
}

void DozivSignposts::setClock(std::shared_ptr<Clock> clock) {
    std::lock_guard guard(clockLock());
    clockSlot() = clock ? std::move(clock) : Clock::system();
}

}  // namespace doziv
