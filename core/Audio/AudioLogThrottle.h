#pragma once
#include <atomic>
#include <cstdint>

namespace doziv {

// Per-buffer log lines: the first few occurrences, then one in `every`.
class AudioLogThrottle {
public:
    explicit AudioLogThrottle(uint64_t first = 5, uint64_t every = 500) : first_(first), every_(every) {}
    bool shouldLog() {
        auto n = count_.fetch_add(1, std::memory_order_relaxed);
        return n < first_ || (every_ > 0 && n % every_ == 0);
    }

private:
    std::atomic<uint64_t> count_{0};
    uint64_t first_;
    uint64_t every_;
};

}  // namespace doziv
