#include "IPC/IPCCommandQueue.h"

#include "Utilities/Log.h"

#include <exception>

namespace doziv {

IPCCommandQueue::IPCCommandQueue() : worker_([this] { run(); }) {}

IPCCommandQueue::~IPCCommandQueue() {
    {
        std::lock_guard guard(lock_);
        ending_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void IPCCommandQueue::submit(std::function<void()> work) {
    {
        std::lock_guard guard(lock_);
        pending_.push_back(std::move(work));
    }
    changed_.notify_all();
}

void IPCCommandQueue::drain() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return pending_.empty() && !running_; });
}

void IPCCommandQueue::run() {
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return ending_ || !pending_.empty(); });
        if (pending_.empty()) return;  // ending, and nothing left
        auto work = std::move(pending_.front());
        pending_.pop_front();
        running_ = true;
        guard.unlock();
        try {
            work();
        } catch (const std::exception& error) {
            logError("IPCHost", "A queued command failed: {}", error.what());
        }
        guard.lock();
        running_ = false;
        changed_.notify_all();
    }
}

}  // namespace doziv
