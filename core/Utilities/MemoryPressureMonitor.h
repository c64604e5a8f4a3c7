#pragma once
// The system's memory-pressure level, read on demand or sampled on a queue. Readings use the levels the
// recording coordinator acts on: 1 normal, 2 warning, 4 critical. A reading that cannot be taken is
// nullopt: the coordinator then falls back to the low-power state (PowerState).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace doziv {

class SerialQueue;

class MemoryPressureMonitor {
public:
    enum class Level : int32_t { normal = 1, warning = 2, critical = 4 };
    static int32_t rawValue(Level level) { return static_cast<int32_t>(level); }
    static std::optional<Level> fromRawValue(int32_t raw);
    static std::string description(Level level);  // "normal", "warning", "critical"

    using Handler = std::function<void(std::optional<Level>)>;
    // Starts a repeating timer whose handler runs on the given queue; destroying the returned object
    // stops it. The default is a RepeatingTimer; tests drive ticks themselves.
    using TimerFactory = std::function<std::shared_ptr<void>(SerialQueue& queue, double intervalSeconds,
                                                             std::function<void()> tick)>;

    explicit MemoryPressureMonitor(TimerFactory timerFactory = nullptr);
    virtual ~MemoryPressureMonitor();
    MemoryPressureMonitor(const MemoryPressureMonitor&) = delete;
    MemoryPressureMonitor& operator=(const MemoryPressureMonitor&) = delete;

    // One reading now, on the calling thread. Sampling calls it too, so a subclass calls stopMonitoring()
    // in its own destructor.
    virtual std::optional<Level> currentLevel() = 0;

    // Samples every `intervalSeconds` on "com.doziv.memory-pressure" and hands every reading (failed
    // ones included) to `handler` on that queue. Starting again replaces the previous sampling, so one
    // monitor serves any number of sessions; stopMonitoring() waits for a running handler unless called
    // from it.
    void startMonitoring(double intervalSeconds, Handler handler);
    void stopMonitoring();
    bool isMonitoring() const;

    // The host's reading: pressure stall information of the kernel (Linux/PsiMemoryPressure).
    static std::unique_ptr<MemoryPressureMonitor> system();

private:
    TimerFactory timerFactory_;
    std::unique_ptr<SerialQueue> queue_;
    mutable std::mutex lock_;
    std::shared_ptr<void> timer_;
};

}  // namespace doziv
