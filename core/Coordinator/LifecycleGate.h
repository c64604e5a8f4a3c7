#pragma once
#include "Utilities/Clock.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace doziv {

// The one-operation-at-a-time flag of the recording lifecycle (start, stop, pause, resume, restart,
// cancel). The owner's token is what clears it, so an operation whose flag was taken over after the
// stale age cannot clear its successor's.
class LifecycleGate {
public:
    LifecycleGate(std::shared_ptr<Clock> clock, double staleSeconds);

    // Takes the flag with a start time; a flag older than the stale age is taken over (the line is
    // logged with the age appended).
    std::optional<uint64_t> begin(const char* staleLogLine);
    // Takes the flag without a start time: such a holder never takes over a stale flag, and its own
    // flag is never taken over.
    std::optional<uint64_t> tryBegin();
    void end(uint64_t token);
    bool isInProgress() const;

    // Test seam: the flag as held by another operation that took it at `startTime` with `token`.
    void holdAsOtherOwner(std::chrono::nanoseconds startTime, uint64_t token);

    // Clears the flag taken with `token` on every exit, unless released earlier.
    class Hold {
    public:
        Hold(LifecycleGate& gate, std::optional<uint64_t> token) : gate_(gate), token_(token) {}
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { release(); }
        void release() {
            if (token_) gate_.end(*token_);
            token_.reset();
        }

    private:
        LifecycleGate& gate_;
        std::optional<uint64_t> token_;
    };

private:
    std::shared_ptr<Clock> clock_;
    const double staleSeconds_;
    mutable std::mutex lock_;
    bool inProgress_ = false;
    std::optional<std::chrono::nanoseconds> startTime_;
    uint64_t ownerToken_ = 0;
    uint64_t nextToken_ = 1;
};

}  // namespace doziv
