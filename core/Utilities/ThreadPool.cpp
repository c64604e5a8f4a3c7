#include "Utilities/ThreadPool.h"

#include <pthread.h>

#include <algorithm>

namespace doziv {

ThreadPool::ThreadPool(int threads) {
    const int workers = std::max(1, threads) - 1;
    workers_.reserve(static_cast<size_t>(workers));
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_) worker.join();
}

ThreadPool& ThreadPool::shared() {
    // Never destroyed: work issued while other statics are torn down at exit still finds it.
    static ThreadPool* pool =
        new ThreadPool(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    return *pool;
}

int ThreadPool::bandCount(int count, int minimumBand) const {
    if (count <= 0) return 0;
    if (threadCount() == 1) return 1;
    // A few bands per thread, claimed as threads come free, so one thread descheduled on a busy
    // machine holds up only a small band rather than its whole share.
    return std::clamp(count / std::max(1, minimumBand), 1, 4 * threadCount());
}

std::pair<int, int> ThreadPool::bandRange(int count, int bands, int band) {
    const auto edge = [&](int b) { return static_cast<int>(static_cast<long long>(count) * b / bands); };
    return {edge(band), edge(band + 1)};
}

void ThreadPool::run(int taskCount, void (*function)(void*, int), void* context) {
    if (taskCount <= 0) return;
    if (taskCount == 1 || workers_.empty()) {
        for (int task = 0; task < taskCount; ++task) function(context, task);
        return;
    }
    Job job;
    job.function = function;
    job.context = context;
    job.taskCount = taskCount;
    std::unique_lock lock(mutex_);
    job.next = jobs_;
    jobs_ = &job;
    wake_.notify_all();
    work(job, lock);
    // Workers may still be inside the job (running a task or about to leave it); it lives on this
    // stack, so wait until every one has left.
    finished_.wait(lock, [&] { return job.finishedTasks == job.taskCount && job.helpers == 0; });
}

void ThreadPool::work(Job& job, std::unique_lock<std::mutex>& lock) {
    while (job.nextTask < job.taskCount) {
        const int task = job.nextTask++;
        if (job.nextTask == job.taskCount) {
            // Nothing left to claim: take the job off the list so workers look elsewhere.
            for (Job** link = &jobs_; *link; link = &(*link)->next)
                if (*link == &job) {
                    *link = job.next;
                    break;
                }
        }
        lock.unlock();
        job.function(job.context, task);
        lock.lock();
        ++job.finishedTasks;
    }
}

void ThreadPool::workerLoop() {
    // Otherwise workers carry the name of whichever thread first used the pool.
    pthread_setname_np(pthread_self(), "doziv.pool");
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return closing_ || jobs_ != nullptr; });
        if (closing_) return;
        Job& job = *jobs_;
        ++job.helpers;
        work(job, lock);
        --job.helpers;
        if (job.finishedTasks == job.taskCount && job.helpers == 0) finished_.notify_all();
    }
}

}  // namespace doziv
