#pragma once
#include "Utilities/Clock.h"

#include <any>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

enum class OperationStatus { pending, running, completed, cancelled, timedOut, failed };

// How an operation finished.
struct OperationResult {
    enum class Kind { success, failure, cancelled, timeout };
    Kind kind = Kind::success;
    std::any value;            // success: an optional value (the handler passes none)
    std::exception_ptr error;  // failure

    static OperationResult success(std::any value = {}) { return {Kind::success, std::move(value), nullptr}; }
    static OperationResult failure(std::exception_ptr error) { return {Kind::failure, {}, std::move(error)}; }
    static OperationResult cancelled() { return {Kind::cancelled, {}, nullptr}; }
    static OperationResult timeout() { return {Kind::timeout, {}, nullptr}; }
};

// One tracked command. Times are on the manager's clock.
struct IPCOperation {
    IPCOperation(std::string requestId, std::string action, std::optional<double> timeout,
                 std::chrono::nanoseconds startTime);

    std::string id;  // the command's request id
    std::string action;
    std::chrono::nanoseconds startTime;
    std::optional<double> timeout;  // seconds; absent never times out
    OperationStatus status = OperationStatus::pending;
    std::optional<OperationResult> result;

    bool isActive() const { return status == OperationStatus::pending || status == OperationStatus::running; }
    double elapsedTime(const Clock& clock) const;
    // Elapsed beyond the time-out, whatever the status.
    bool isTimedOut(const Clock& clock) const;
};

// The table of command operations keyed by request id, with their time-outs. Safe from any thread;
// callbacks run on the time-out queue with no lock held.
class OperationManager : public std::enable_shared_from_this<OperationManager> {
public:
    // Where time-outs and cancel notifications run. The default is the serial queue
    // "com.doziv.ipc.timeout"; tests supply one driven by a manual clock.
    class Scheduler {
    public:
        virtual ~Scheduler() = default;
        // Returns a cancel function; after it returns, the work does not start.
        virtual std::function<void()> scheduleAfter(std::chrono::nanoseconds delay,
                                                    std::function<void()> work) = 0;
        virtual void async(std::function<void()> work) = 0;
    };
    static std::shared_ptr<Scheduler> timeoutQueueScheduler();

    using Callback = std::function<void(const std::string& requestId, const std::string& action)>;

    static std::shared_ptr<OperationManager> create(
        std::shared_ptr<Clock> clock = Clock::system(),
        std::shared_ptr<Scheduler> scheduler = timeoutQueueScheduler());
    // The process-wide manager, made on first use.
    static const std::shared_ptr<OperationManager>& shared();

    OperationManager(const OperationManager&) = delete;
    OperationManager& operator=(const OperationManager&) = delete;
    ~OperationManager();

    // Registers (or replaces) a running operation; a time-out, when given, is scheduled.
    IPCOperation startOperation(const std::string& requestId, const std::string& action,
                                std::optional<double> timeout);
    // Sets the status from the result whatever it was; stops the timer. An unknown id is ignored.
    void completeOperation(const std::string& requestId, OperationResult result = OperationResult::success());
    // True when an active operation was cancelled; its callback runs later on the queue.
    bool cancelOperation(const std::string& requestId);

    bool isOperationCancelled(const std::string& requestId) const;
    bool isOperationTimedOut(const std::string& requestId) const;
    std::optional<IPCOperation> getOperation(const std::string& requestId) const;
    std::vector<IPCOperation> activeOperations() const;
    // Drops finished operations started at or before now minus `seconds`; active ones stay.
    void cleanup(double olderThanSeconds);

    void setOnOperationTimedOut(Callback callback);
    void setOnOperationCancelled(Callback callback);

private:
    OperationManager(std::shared_ptr<Clock> clock, std::shared_ptr<Scheduler> scheduler);
    void handleTimeout(const std::string& requestId, uint64_t generation);

    struct TimeoutItem {
        uint64_t generation = 0;
        std::function<void()> cancel;
    };

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<Scheduler> scheduler_;
    mutable std::mutex operationsLock_;
    std::map<std::string, IPCOperation> operations_;
    std::map<std::string, TimeoutItem> timeoutWorkItems_;
    uint64_t nextGeneration_ = 0;
    Callback onOperationTimedOut_;
    Callback onOperationCancelled_;
};

}  // namespace doziv
