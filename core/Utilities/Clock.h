#pragma once
#include "Utilities/MediaTime.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace doziv {

// The host clock: monotonic time since an arbitrary origin. Components that measure or wait take a
// Clock so that tests can run long time-outs on a ManualClock in milliseconds.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::nanoseconds now() const = 0;
    // now() as a MediaTime on the nanosecond timescale (the capture clock of samples).
    MediaTime hostTime() const { return MediaTime(now().count(), 1'000'000'000); }
    double seconds() const { return std::chrono::duration<double>(now()).count(); }

    // CLOCK_MONOTONIC, the clock FFmpeg, PulseAudio and V4L2 stamp with.
    static std::shared_ptr<Clock> system();
};

// A clock that moves only when told to.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::chrono::nanoseconds start = std::chrono::seconds(1000)) : now_(start.count()) {}
    std::chrono::nanoseconds now() const override { return std::chrono::nanoseconds(now_.load()); }
    void advance(std::chrono::nanoseconds delta) { now_ += delta.count(); }
    void set(std::chrono::nanoseconds value) { now_ = value.count(); }

private:
    std::atomic<int64_t> now_;
};

}  // namespace doziv
