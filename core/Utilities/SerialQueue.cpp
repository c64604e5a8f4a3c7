#include "Utilities/SerialQueue.h"

#include "Utilities/Log.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace doziv {

namespace {

struct QueueCore;
thread_local QueueCore* currentCore = nullptr;

std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// The state a queue's worker shares with the scheduler, which only holds it weakly.
struct QueueCore : std::enable_shared_from_this<QueueCore> {
    std::string label;
    std::atomic<SerialQueue*> owner{nullptr};
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<SerialQueue::Work> pending;
    bool stopping = false;
    std::thread worker;

    // False once the queue is being torn down: late work (timers, delayed blocks) is dropped.
    bool enqueue(SerialQueue::Work work) {
        {
            std::lock_guard lock(mutex);
            if (stopping && currentCore != this) return false;
            pending.push_back(std::move(work));
        }
        wake.notify_one();
        return true;
    }

    void start() {
        worker = std::thread([self = shared_from_this()] { self->run(); });
    }

    void run() {
        currentCore = this;
        const std::string name = label.size() > 15 ? label.substr(label.size() - 15) : label;
        pthread_setname_np(pthread_self(), name.c_str());
        while (true) {
            SerialQueue::Work work;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !pending.empty(); });
                if (pending.empty()) break;  // stopping and drained
                work = std::move(pending.front());
                pending.pop_front();
            }
            try {
                work();
            } catch (...) {
                logError("SerialQueue", "{}: work threw: {}", label, describe(std::current_exception()));
            }
        }
        currentCore = nullptr;
    }
};

// One thread for every queue's delayed work: a heap of deadlines that hands work to its queue when due.
class Scheduler {
public:
    static Scheduler& shared() {
        // Leaked on purpose: delayed work may still be pending while static objects are destroyed at exit.
        static Scheduler* scheduler = new Scheduler();
        return *scheduler;
    }

    void schedule(std::chrono::steady_clock::time_point deadline, std::weak_ptr<QueueCore> queue,
                  SerialQueue::Work work) {
        {
            std::lock_guard lock(mutex_);
            heap_.push(Entry{deadline, sequence_++, std::move(queue), std::move(work)});
            if (!started_) {
                started_ = true;
                std::thread([this] { run(); }).detach();
            }
        }
        wake_.notify_one();
    }

private:
    struct Entry {
        std::chrono::steady_clock::time_point deadline;
        uint64_t sequence;
        std::weak_ptr<QueueCore> queue;
        SerialQueue::Work work;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            if (a.deadline != b.deadline) return a.deadline > b.deadline;
            return a.sequence > b.sequence;  // equal deadlines keep submission order
        }
    };

    void run() {
        pthread_setname_np(pthread_self(), "doziv.scheduler");
        std::unique_lock lock(mutex_);
        while (true) {
            if (heap_.empty()) {
                wake_.wait(lock);
                continue;
            }
            const auto deadline = heap_.top().deadline;
            if (std::chrono::steady_clock::now() < deadline) {
                wake_.wait_until(lock, deadline);
                continue;
            }
            // priority_queue::top is const; the entry is popped right after, so moving out is safe.
            Entry entry = std::move(const_cast<Entry&>(heap_.top()));
            heap_.pop();
            lock.unlock();
            if (auto queue = entry.queue.lock()) queue->enqueue(std::move(entry.work));
            entry.work = nullptr;  // dropped work releases its captures here, outside the lock
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::priority_queue<Entry, std::vector<Entry>, Later> heap_;
    uint64_t sequence_ = 0;
    bool started_ = false;
};

}  // namespace

struct SerialQueue::Impl {
    std::shared_ptr<QueueCore> core;
};

SerialQueue::SerialQueue(std::string label) : impl_(std::make_unique<Impl>()) {
    impl_->core = std::make_shared<QueueCore>();
    impl_->core->label = std::move(label);
    impl_->core->owner = this;
    impl_->core->start();
}

SerialQueue::~SerialQueue() {
    auto& core = impl_->core;
    core->owner = nullptr;
    {
        std::lock_guard lock(core->mutex);
        core->stopping = true;
    }
    core->wake.notify_all();
    if (currentCore == core.get()) {
        // Destroyed from its own work: the worker keeps the core alive, drains and exits on its own.
        core->worker.detach();
    } else {
        core->worker.join();
    }
}

const std::string& SerialQueue::label() const {
    return impl_->core->label;
}

void SerialQueue::async(Work work) {
    impl_->core->enqueue(std::move(work));
}

void SerialQueue::sync(const Work& work) {
    if (isCurrent()) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::exception_ptr error;
    const bool accepted = impl_->core->enqueue([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // Notified under the lock: the waiter's condition variable lives on its stack and is gone as soon
        // as it sees `finished`.
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_one();
    });
    if (!accepted) return;  // the queue is shutting down
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
    if (error) std::rethrow_exception(error);
}

void SerialQueue::asyncAfter(std::chrono::steady_clock::duration delay, Work work) {
    if (delay <= std::chrono::steady_clock::duration::zero()) {
        async(std::move(work));
        return;
    }
    Scheduler::shared().schedule(std::chrono::steady_clock::now() + delay, impl_->core, std::move(work));
}

bool SerialQueue::isCurrent() const {
    return currentCore == impl_->core.get();
}

SerialQueue* SerialQueue::current() {
    return currentCore ? currentCore->owner.load() : nullptr;
}

// MARK: - RepeatingTimer

struct RepeatingTimer::State : std::enable_shared_from_this<RepeatingTimer::State> {
    std::weak_ptr<QueueCore> queue;
    std::chrono::steady_clock::duration interval;
    std::function<void()> handler;
    std::mutex mutex;
    std::condition_variable idle;
    bool cancelled = false;
    bool running = false;
    std::thread::id runningThread;
    std::chrono::steady_clock::time_point deadline;

    void scheduleAt(std::chrono::steady_clock::time_point when) {
        deadline = when;
        std::weak_ptr<State> weak = shared_from_this();
        Scheduler::shared().schedule(when, queue, [weak] {
            if (auto state = weak.lock()) state->fire();
        });
    }

    void fire() {
        {
            std::lock_guard lock(mutex);
            if (cancelled) return;
            running = true;
            runningThread = std::this_thread::get_id();
        }
        try {
            handler();
        } catch (...) {
            logError("RepeatingTimer", "handler threw: {}", describe(std::current_exception()));
        }
        std::function<void()> released;
        {
            std::lock_guard lock(mutex);
            running = false;
            runningThread = {};
            if (cancelled) {
                released = std::move(handler);  // cancelled from inside the handler: let its captures go now
            } else {
                // Keep the phase; skip ticks that were missed while the handler or the queue was busy.
                auto next = deadline + interval;
                const auto now = std::chrono::steady_clock::now();
                if (next <= now) next += ((now - next) / interval + 1) * interval;
                scheduleAt(next);
            }
        }
        idle.notify_all();
    }
};

RepeatingTimer::RepeatingTimer(SerialQueue& queue, std::chrono::steady_clock::duration interval,
                               std::function<void()> handler,
                               std::chrono::steady_clock::duration initialDelay)
    : state_(std::make_shared<State>()) {
    state_->queue = queue.impl_->core;
    state_->interval =
        std::max(interval, std::chrono::steady_clock::duration(std::chrono::microseconds(100)));
    state_->handler = std::move(handler);
    if (initialDelay == std::chrono::steady_clock::duration::min()) initialDelay = state_->interval;
    std::lock_guard lock(state_->mutex);
    state_->scheduleAt(std::chrono::steady_clock::now() + std::max(initialDelay, initialDelay.zero()));
}

RepeatingTimer::~RepeatingTimer() {
    cancel();
}

void RepeatingTimer::cancel() {
    if (!state_) return;
    std::function<void()> released;
    {
        std::unique_lock lock(state_->mutex);
        state_->cancelled = true;
        if (state_->running && state_->runningThread == std::this_thread::get_id()) return;
        state_->idle.wait(lock, [&] { return !state_->running; });
        released = std::move(state_->handler);
    }
}

}  // namespace doziv
