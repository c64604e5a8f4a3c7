#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace doziv {

// Workers for data-parallel pixel work (row bands of a frame). The calling thread works on its own
// job too, so a call always makes progress, even when issued from inside another job, and several
// callers may share the pool at once. A call allocates nothing: its job lives on the caller's stack.
class ThreadPool {
public:
    // `threads` counts the caller: 1 runs everything on the calling thread.
    explicit ThreadPool(int threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // One pool for the process, as many threads as the machine has cores.
    static ThreadPool& shared();

    int threadCount() const { return static_cast<int>(workers_.size()) + 1; }

    // Runs body(task) for every task in [0, taskCount) and returns when all have finished. Tasks run
    // in any order on any thread; the body must not throw.
    template <class Body>
    void forEach(int taskCount, Body&& body) {
        auto trampoline = [](void* context, int task) {
            (*static_cast<std::remove_reference_t<Body>*>(context))(task);
        };
        run(taskCount, trampoline, const_cast<void*>(static_cast<const void*>(&body)));
    }

    // Splits [0, count) into contiguous bands of at least `minimumBand` items (a few per thread) and
    // runs body(begin, end) on each. The split depends only on the arguments and the thread count.
    template <class Body>
    void forEachBand(int count, int minimumBand, Body&& body) {
        const int bands = bandCount(count, minimumBand);
        forEach(bands, [&](int band) {
            const auto [begin, end] = bandRange(count, bands, band);
            body(begin, end);
        });
    }

    int bandCount(int count, int minimumBand) const;
    static std::pair<int, int> bandRange(int count, int bands, int band);

private:
    struct Job {
        void (*function)(void*, int) = nullptr;
        void* context = nullptr;
        int taskCount = 0;
        int nextTask = 0;       // guarded by mutex_
        int finishedTasks = 0;  // guarded by mutex_
        int helpers = 0;        // workers inside the job, guarded by mutex_
        Job* next = nullptr;
    };

    void run(int taskCount, void (*function)(void*, int), void* context);
    // Claims and runs tasks of `job` until none is left; `lock` is held on entry and on return.
    void work(Job& job, std::unique_lock<std::mutex>& lock);
    void workerLoop();

    std::mutex mutex_;
    std::condition_variable wake_;      // workers: a job arrived or the pool is closing
    std::condition_variable finished_;  // callers: a task finished
    Job* jobs_ = nullptr;               // intrusive list of jobs with tasks left to claim
    bool closing_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace doziv
