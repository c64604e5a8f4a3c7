#pragma once
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <variant>

namespace doziv {

// Races an operation that reports its end through a callback against a time-out: exactly one of the
// two ends the wait. The operation is never cancelled; when it ends after the time-out its completion
// still runs once (told so) and its result is dropped.
class FinalizeResumeOnceGate {
public:
    using Fire = std::function<void()>;
    using Done = std::function<void()>;

    // Claims the gate; true for the first caller only.
    bool claim();

    // Blocks the caller until the completion's result or the time-out. `scheduleTimeout` runs before
    // `start`, so the time-out is armed even when the operation finishes at once.
    template <typename T>
    static T awaitCompletion(std::exception_ptr timeoutError,
                             const std::function<void(Fire)>& scheduleTimeout,
                             std::function<void()> onTimeout, const std::function<void(Done)>& start,
                             std::function<T(bool timedOut)> completion);

private:
    std::mutex lock_;
    bool claimed_ = false;
};

// The Boolean a termination wait carries from its operation to its completion.
class FinalizeShutdownResult {
public:
    void set(bool value) {
        std::lock_guard guard(lock_);
        value_ = value;
    }
    bool get() const {
        std::lock_guard guard(lock_);
        return value_;
    }

private:
    mutable std::mutex lock_;
    bool value_ = false;
};

template <typename T>
T FinalizeResumeOnceGate::awaitCompletion(std::exception_ptr timeoutError,
                                          const std::function<void(Fire)>& scheduleTimeout,
                                          std::function<void()> onTimeout,
                                          const std::function<void(Done)>& start,
                                          std::function<T(bool timedOut)> completion) {
    auto shared = std::make_shared<FinalizeResumeOnceGate>();
    auto completionGate = std::make_shared<FinalizeResumeOnceGate>();
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();

    scheduleTimeout([shared, promise, timeoutError, onTimeout = std::move(onTimeout)] {
        if (!shared->claim()) return;
        if (onTimeout) onTimeout();
        promise->set_exception(timeoutError);
    });
    start([shared, completionGate, promise, completion = std::move(completion)] {
        if (!completionGate->claim()) return;
        if (!shared->claim()) {
            try {
                (void)completion(true);
            } catch (...) {
            }
            return;
        }
        try {
            if constexpr (std::is_void_v<T>) {
                completion(false);
                promise->set_value();
            } else {
                promise->set_value(completion(false));
            }
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return future.get();
}

}  // namespace doziv
