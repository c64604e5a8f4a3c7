#include "Utilities/MainThread.h"

#include "Utilities/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace doziv {

namespace {

struct MainState {
    std::mutex mutex;
    MainThread::Executor executor;
    const void* executorOwner = nullptr;  // the RunLoop that installed the executor, if any
    std::thread::id mainThreadId;
};

MainState& mainState() {
    // Leaked: work may be posted from threads that outlive static destruction.
    static MainState* state = new MainState();
    return *state;
}

SerialQueue& fallbackQueue() {
    static SerialQueue* queue = new SerialQueue("com.doziv.main-fallback");
    return *queue;
}

void installExecutor(MainThread::Executor executor, const void* owner) {
    auto& state = mainState();
    std::lock_guard lock(state.mutex);
    state.executor = std::move(executor);
    state.executorOwner = owner;
}

// Removes the executor only if `owner` is still the one that installed it.
void uninstallExecutor(const void* owner) {
    auto& state = mainState();
    MainThread::Executor old;
    std::lock_guard lock(state.mutex);
    if (state.executorOwner != owner) return;
    old = std::move(state.executor);
    state.executor = nullptr;
    state.executorOwner = nullptr;
    state.mainThreadId = {};
}

}  // namespace

void MainThread::setExecutor(Executor executor) {
    installExecutor(std::move(executor), nullptr);
}

void MainThread::post(std::function<void()> work) {
    Executor executor;
    {
        auto& state = mainState();
        std::lock_guard lock(state.mutex);
        executor = state.executor;
    }
    if (executor) {
        executor(std::move(work));
    } else {
        fallbackQueue().async(std::move(work));
    }
}

bool MainThread::isMainThread() {
    auto& state = mainState();
    {
        std::lock_guard lock(state.mutex);
        if (state.executor) return state.mainThreadId == std::this_thread::get_id();
    }
    return fallbackQueue().isCurrent();
}

void MainThread::setMainThreadId() {
    auto& state = mainState();
    std::lock_guard lock(state.mutex);
    state.mainThreadId = std::this_thread::get_id();
}

// MARK: - RunLoop

struct RunLoop::Impl {
    // Shared with the installed executor, which holds it weakly so a late post cannot reach a dead loop.
    struct Queue {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> pending;
        bool stopRequested = false;

        void post(std::function<void()> work) {
            {
                std::lock_guard lock(mutex);
                pending.push_back(std::move(work));
            }
            wake.notify_one();
        }
    };
    std::shared_ptr<Queue> queue = std::make_shared<Queue>();
    bool installed = false;

    // Runs queued work until stopped, `done` holds, or `deadline` passes. Returns whether it was stopped.
    bool spin(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline) {
        if (installed) MainThread::setMainThreadId();
        std::unique_lock lock(queue->mutex);
        while (true) {
            if (queue->stopRequested) {
                queue->stopRequested = false;
                return true;
            }
            if (!queue->pending.empty()) {
                auto work = std::move(queue->pending.front());
                queue->pending.pop_front();
                lock.unlock();
                work();
                work = nullptr;
                if (done && done()) return false;  // a steady stream of work must not starve the predicate
                lock.lock();
                continue;
            }
            if (done) {
                lock.unlock();
                const bool finished = done();
                lock.lock();
                if (finished) return false;
                // Work posted while the predicate ran is picked up before waiting.
                if (!queue->pending.empty() || queue->stopRequested) continue;
            }
            if (deadline == std::chrono::steady_clock::time_point::max()) {
                queue->wake.wait(lock);
            } else if (queue->wake.wait_until(lock, deadline) == std::cv_status::timeout &&
                       queue->pending.empty() && !queue->stopRequested) {
                return false;
            }
        }
    }
};

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {}

RunLoop::~RunLoop() {
    if (impl_->installed) uninstallExecutor(this);
}

void RunLoop::post(std::function<void()> work) {
    impl_->queue->post(std::move(work));
}

void RunLoop::run() {
    impl_->spin(nullptr, std::chrono::steady_clock::time_point::max());
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Work is run before the predicate is checked, so that posted work can make it true.
    impl_->spin(predicate, deadline);
    return predicate();
}

void RunLoop::stop() {
    {
        std::lock_guard lock(impl_->queue->mutex);
        impl_->queue->stopRequested = true;
    }
    impl_->queue->wake.notify_all();
}

void RunLoop::installAsMain() {
    std::weak_ptr<Impl::Queue> weak = impl_->queue;
    installExecutor(
        [weak](std::function<void()> work) {
            if (auto queue = weak.lock()) {
                queue->post(std::move(work));
            } else {
                fallbackQueue().async(std::move(work));  // the loop is gone; posted work is still not lost
            }
        },
        this);
    impl_->installed = true;
    MainThread::setMainThreadId();
}

}  // namespace doziv
