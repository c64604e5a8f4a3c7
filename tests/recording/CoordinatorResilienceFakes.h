#pragma once
// Stand-ins for the resilience watches: a memory-pressure reading set by hand whose sampler ticks
// only when the test says so, and a coordinator fixture that records errors and typed events.
#include "CoordinatorFakes.h"

#include "Utilities/MemoryPressureMonitor.h"
#include "Utilities/PowerState.h"

#include <atomic>
#include <future>

namespace doziv::test {

// A memory-pressure monitor with a reading set by the test; its sampler's tick is kept for the test.
class FakeMemoryMonitor : public MemoryPressureMonitor {
public:
    FakeMemoryMonitor()
        : MemoryPressureMonitor([this](SerialQueue&, double interval, std::function<void()> tick) {
              std::lock_guard guard(lock);
              ++starts;
              lastInterval = interval;
              this->tick = std::move(tick);
              // The sampler ends when the returned token goes away.
              auto token = std::make_shared<int>(0);
              live = token;
              return std::shared_ptr<void>(token);
          }) {}
    ~FakeMemoryMonitor() override { stopMonitoring(); }
    std::optional<Level> currentLevel() override {
        std::lock_guard guard(lock);
        return reading;
    }
    // One sampler tick, as the timer would run it; false when the sampler is stopped.
    bool fireTick() {
        std::function<void()> work;
        {
            std::lock_guard guard(lock);
            if (live.expired()) return false;
            work = tick;
        }
        if (work) work();
        return true;
    }
    void setReading(std::optional<Level> level) {
        std::lock_guard guard(lock);
        reading = level;
    }
    std::mutex lock;
    std::optional<Level> reading = Level::normal;
    std::function<void()> tick;
    std::weak_ptr<int> live;
    int starts = 0;
    double lastInterval = 0;
};

class ResilienceFixture : public CoordinatorFixture {
public:
    // The fixture's coordinator, or one over `diskSpace` in place of the fake disk, with the fake memory
    // monitor and power state and with errors and events recorded.
    std::shared_ptr<RecordingCoordinator> makeWatchedCoordinator(
        std::shared_ptr<RecordingCoordinator::DiskSpace> diskSpace = nullptr) {
        auto c = makeCoordinator([&](RecordingCoordinator::Environment& env) {
            if (diskSpace) env.diskSpace = std::move(diskSpace);
            env.memoryPressureMonitor = memory;
            env.powerState = power;
        });
        recordReports(*c);
        return c;
    }

    // Keeps every error and event the coordinator reports.
    void recordReports(RecordingCoordinator& c) {
        c.setOnError([this](std::exception_ptr error) {
            std::lock_guard guard(eventLock);
            errors.push_back(error);
        });
        c.setOnSessionEvent([this](const RecordingSessionEvent& event) {
            std::lock_guard guard(eventLock);
            events.push_back(std::string(event.name()));
            typed.push_back(event);
        });
    }

    // Stops the fixture's coordinator as after a take with frames written.
    std::filesystem::path stopWithFrames() {
        coordinator->adjustStatusForTesting([](RecordingStatus& s) { s.videoFramesWritten = 10; });
        return coordinator->performStopRecording();
    }

    template <typename T>
    std::vector<T> eventsOf() {
        std::lock_guard guard(eventLock);
        std::vector<T> result;
        for (const auto& event : typed)
            if (auto value = event.as<T>()) result.push_back(*value);
        return result;
    }
    // The recording error codes that reached onError, in order.
    std::vector<RecordingErrorCode> errorCodes() {
        std::lock_guard guard(eventLock);
        std::vector<RecordingErrorCode> codes;
        for (const auto& error : errors) {
            try {
                std::rethrow_exception(error);
            } catch (const RecordingError& e) {
                codes.push_back(e.code());
            } catch (...) {
            }
        }
        return codes;
    }
    size_t errorCount() {
        std::lock_guard guard(eventLock);
        return errors.size();
    }
    int64_t count(const std::string& name) {
        auto names = eventNames();
        return std::count(names.begin(), names.end(), name);
    }

    std::shared_ptr<FakeMemoryMonitor> memory = std::make_shared<FakeMemoryMonitor>();
    std::shared_ptr<ManualPowerState> power = std::make_shared<ManualPowerState>(false);
    std::vector<std::exception_ptr> errors;
    std::vector<RecordingSessionEvent> typed;
};

}  // namespace doziv::test
