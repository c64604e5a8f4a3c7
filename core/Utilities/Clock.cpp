#include "Utilities/Clock.h"

#include <time.h>

namespace doziv {
namespace {
class SystemClock final : public Clock {
public:
    std::chrono::nanoseconds now() const override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    }
};
}  // namespace

std::shared_ptr<Clock> Clock::system() {
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

}  // namespace doziv
