#include "IPC/OperationManager.h"

#include "Utilities/SerialQueue.h"

#include <atomic>
#include <cmath>

namespace doziv {

IPCOperation::IPCOperation(std::string requestId, std::string action, std::optional<double> timeout,
                           std::chrono::nanoseconds startTime)
    : id(std::move(requestId)), action(std::move(action)), startTime(startTime), timeout(timeout) {}

double IPCOperation::elapsedTime(const Clock& clock) const {
    return std::chrono::duration<double>(clock.now() - startTime).count();
}

bool IPCOperation::isTimedOut(const Clock& clock) const {
    return timeout && elapsedTime(clock) > *timeout;
}

namespace {

OperationStatus statusFor(const OperationResult& result) {
    switch (result.kind) {
        case OperationResult::Kind::success:
            return OperationStatus::completed;
        case OperationResult::Kind::failure:
            return OperationStatus::failed;
        case OperationResult::Kind::cancelled:
            return OperationStatus::cancelled;
        case OperationResult::Kind::timeout:
            return OperationStatus::timedOut;
    }
    return OperationStatus::completed;
}

// Time-outs as a delay the queue can take: negative and NaN fire at once, huge values are capped far
// beyond any real command.
std::chrono::nanoseconds delayFor(double seconds) {
    if (!(seconds > 0)) return std::chrono::nanoseconds(0);
    constexpr double kMaximumSeconds = 365.0 * 24 * 3600 * 100;
    return std::chrono::nanoseconds(static_cast<int64_t>(std::min(seconds, kMaximumSeconds) * 1e9));
}

class TimeoutQueueScheduler : public OperationManager::Scheduler {
public:
    std::function<void()> scheduleAfter(std::chrono::nanoseconds delay, std::function<void()> work) override {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        queue().asyncAfter(delay, [cancelled, work = std::move(work)] {
            if (!cancelled->load()) work();
        });
        return [cancelled] { cancelled->store(true); };
    }
    void async(std::function<void()> work) override { queue().async(std::move(work)); }

private:
    // One queue for the process, never destroyed: a work item may hold the last reference to a
    // manager, and a queue cannot join itself.
    static SerialQueue& queue() {
        static SerialQueue* queue = new SerialQueue("com.doziv.ipc.timeout");
        return *queue;
    }
};

}  // namespace

std::shared_ptr<OperationManager::Scheduler> OperationManager::timeoutQueueScheduler() {
    static const std::shared_ptr<Scheduler> scheduler = std::make_shared<TimeoutQueueScheduler>();
    return scheduler;
}

OperationManager::OperationManager(std::shared_ptr<Clock> clock, std::shared_ptr<Scheduler> scheduler)
    : clock_(std::move(clock)), scheduler_(std::move(scheduler)) {}

OperationManager::~OperationManager() {
    for (auto& [id, item] : timeoutWorkItems_) {
        if (item.cancel) item.cancel();
    }
}

std::shared_ptr<OperationManager> OperationManager::create(std::shared_ptr<Clock> clock,
                                                           std::shared_ptr<Scheduler> scheduler) {
    return std::shared_ptr<OperationManager>(new OperationManager(std::move(clock), std::move(scheduler)));
}

const std::shared_ptr<OperationManager>& OperationManager::shared() {
    static const std::shared_ptr<OperationManager> manager = create();
    return manager;
}

IPCOperation OperationManager::startOperation(const std::string& requestId, const std::string& action,
                                              std::optional<double> timeout) {
    std::lock_guard guard(operationsLock_);
    IPCOperation operation(requestId, action, timeout, clock_->now());
    operation.status = OperationStatus::running;
    operations_.insert_or_assign(requestId, operation);

    // A repeated request id replaces the record; its earlier timer must not time out the new one.
    if (auto previous = timeoutWorkItems_.find(requestId); previous != timeoutWorkItems_.end()) {
        if (previous->second.cancel) previous->second.cancel();
        timeoutWorkItems_.erase(previous);
    }
    if (timeout) {
        const uint64_t generation = ++nextGeneration_;
        std::weak_ptr<OperationManager> weak = weak_from_this();
        auto cancel = scheduler_->scheduleAfter(delayFor(*timeout), [weak, requestId, generation] {
            if (auto self = weak.lock()) self->handleTimeout(requestId, generation);
        });
        timeoutWorkItems_[requestId] = TimeoutItem{generation, std::move(cancel)};
    }
    return operation;
}

void OperationManager::handleTimeout(const std::string& requestId, uint64_t generation) {
    Callback callback;
    std::string action;
    {
        std::lock_guard guard(operationsLock_);
        auto item = timeoutWorkItems_.find(requestId);
        if (item == timeoutWorkItems_.end() || item->second.generation != generation) return;
        auto found = operations_.find(requestId);
        if (found == operations_.end() || !found->second.isActive()) return;
        found->second.status = OperationStatus::timedOut;
        found->second.result = OperationResult::timeout();
        action = found->second.action;
        callback = onOperationTimedOut_;
    }
    if (callback) callback(requestId, action);
}

void OperationManager::completeOperation(const std::string& requestId, OperationResult result) {
    std::lock_guard guard(operationsLock_);
    auto found = operations_.find(requestId);
    if (found == operations_.end()) return;
    found->second.status = statusFor(result);
    found->second.result = std::move(result);
    if (auto item = timeoutWorkItems_.find(requestId); item != timeoutWorkItems_.end()) {
        if (item->second.cancel) item->second.cancel();
        timeoutWorkItems_.erase(item);
    }
}

bool OperationManager::cancelOperation(const std::string& requestId) {
    std::lock_guard guard(operationsLock_);
    auto found = operations_.find(requestId);
    if (found == operations_.end() || !found->second.isActive()) return false;
    found->second.status = OperationStatus::cancelled;
    found->second.result = OperationResult::cancelled();
    if (auto item = timeoutWorkItems_.find(requestId); item != timeoutWorkItems_.end()) {
        if (item->second.cancel) item->second.cancel();
        timeoutWorkItems_.erase(item);
    }
    std::weak_ptr<OperationManager> weak = weak_from_this();
    scheduler_->async([weak, requestId, action = found->second.action] {
        auto self = weak.lock();
        if (!self) return;
        Callback callback;
        {
            std::lock_guard guard(self->operationsLock_);
            callback = self->onOperationCancelled_;
        }
        if (callback) callback(requestId, action);
    });
    return true;
}

bool OperationManager::isOperationCancelled(const std::string& requestId) const {
    std::lock_guard guard(operationsLock_);
    auto found = operations_.find(requestId);
    return found != operations_.end() && found->second.status == OperationStatus::cancelled;
}

bool OperationManager::isOperationTimedOut(const std::string& requestId) const {
    std::lock_guard guard(operationsLock_);
    auto found = operations_.find(requestId);
    if (found == operations_.end()) return false;
    if (found->second.status == OperationStatus::timedOut) return true;
    return found->second.isTimedOut(*clock_);
}

std::optional<IPCOperation> OperationManager::getOperation(const std::string& requestId) const {
    std::lock_guard guard(operationsLock_);
    auto found = operations_.find(requestId);
    if (found == operations_.end()) return std::nullopt;
    return found->second;
}

std::vector<IPCOperation> OperationManager::activeOperations() const {
    std::lock_guard guard(operationsLock_);
    std::vector<IPCOperation> active;
    for (const auto& [id, operation] : operations_) {
        if (operation.isActive()) active.push_back(operation);
    }
    return active;
}

void OperationManager::cleanup(double olderThanSeconds) {
    std::lock_guard guard(operationsLock_);
    // In seconds as doubles: an age of any size must not overflow the nanosecond clock.
    const double cutoff = clock_->seconds() - olderThanSeconds;
    std::erase_if(operations_, [&](const auto& entry) {
        const double started = std::chrono::duration<double>(entry.second.startTime).count();
        return !entry.second.isActive() && started <= cutoff;
    });
}

void OperationManager::setOnOperationTimedOut(Callback callback) {
    std::lock_guard guard(operationsLock_);
    onOperationTimedOut_ = std::move(callback);
}

void OperationManager::setOnOperationCancelled(Callback callback) {
    std::lock_guard guard(operationsLock_);
    onOperationCancelled_ = std::move(callback);
}

}  // namespace doziv
