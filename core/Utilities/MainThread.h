#pragma once
#include <chrono>
#include <functional>
#include <memory>

namespace doziv {

// The "main queue" of the library: an executor the host installs. The app installs Qt's event loop;
// tools and tests install a RunLoop. Without an executor, posted work runs on a private fallback
// thread so that nothing posted is lost.
class MainThread {
public:
    using Executor = std::function<void(std::function<void()>)>;
    static void setExecutor(Executor executor);  // nullptr restores the fallback
    static void post(std::function<void()> work);
    static bool isMainThread();     // true on the thread the executor runs on (or the fallback)
    static void setMainThreadId();  // called by the executor's thread
};

// A run loop for tools and tests: `run()` executes posted work on the calling thread until stop().
// stop() ends the run at its next turn, before further work; one that arrives while the loop is not
// running ends the next run at once. Queued work is kept for a later run. Work still queued when
// the loop is destroyed is discarded; once it is gone, MainThread falls back to its private thread.
class RunLoop {
public:
    RunLoop();
    ~RunLoop();
    void post(std::function<void()> work);
    void run();
    // Runs until `predicate` is true or `timeout` passes; returns the predicate's last value.
    bool runUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout);
    void stop();
    // Installs this loop as MainThread's executor for its lifetime.
    void installAsMain();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace doziv
