#include "Utilities/MemoryPressureMonitor.h"

#include "Utilities/SerialQueue.h"

#include <chrono>

namespace doziv {

std::optional<MemoryPressureMonitor::Level> MemoryPressureMonitor::fromRawValue(int32_t raw) {
    switch (raw) {
        case 1:
            return Level::normal;
        case 2:
            return Level::warning;
        case 4:
            return Level::critical;
        default:
            return std::nullopt;
    }
}

std::string MemoryPressureMonitor::description(Level level) {
    switch (level) {
        case Level::normal:
            return "normal";
        case Level::warning:
            return "warning";
        case Level::critical:
            return "critical";
    }
    return "normal";
}

MemoryPressureMonitor::MemoryPressureMonitor(TimerFactory timerFactory)
    : timerFactory_(std::move(timerFactory)),
      queue_(std::make_unique<SerialQueue>("com.doziv.memory-pressure")) {
    if (!timerFactory_) {
        timerFactory_ = [](SerialQueue& queue, double intervalSeconds, std::function<void()> tick) {
            auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(intervalSeconds));
            return std::shared_ptr<void>(std::make_shared<RepeatingTimer>(queue, interval, std::move(tick)));
        };
    }
}

MemoryPressureMonitor::~MemoryPressureMonitor() {
    // The timer's ticks call into the subclass, which is already gone here: subclasses stop first, this
    // is the backstop for a monitor that was never started.
    stopMonitoring();
}

void MemoryPressureMonitor::startMonitoring(double intervalSeconds, Handler handler) {
    stopMonitoring();
    auto timer = timerFactory_(*queue_, intervalSeconds, [this, handler = std::move(handler)] {
        auto level = currentLevel();
        if (handler) handler(level);
    });
    std::lock_guard guard(lock_);
    timer_ = std::move(timer);
}

void MemoryPressureMonitor::stopMonitoring() {
    std::shared_ptr<void> timer;
    {
        std::lock_guard guard(lock_);
        timer = std::move(timer_);
    }
    // Dropped outside the lock: cancelling waits for a tick in progress.
}

bool MemoryPressureMonitor::isMonitoring() const {
    std::lock_guard guard(lock_);
    return timer_ != nullptr;
}

}  // namespace doziv
