#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace doziv {

// A dispatch-queue stand-in: one worker thread that runs submitted work in order. The label is kept
// as given ("com.doziv.assetwriter"); the thread's OS name is its last 15 characters.
// Delayed work waits on one scheduler thread shared by all queues and is dropped if its queue is gone by
// then. An exception escaping async work is logged and the queue goes on; sync() rethrows it to the caller.
// Destroying a queue from work running on it is allowed: the worker finishes what is queued and exits.
class SerialQueue {
public:
    using Work = std::function<void()>;
    explicit SerialQueue(std::string label);
    ~SerialQueue();  // runs what is already queued (not delayed work), then joins
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const;
    void async(Work work);
    // Runs `work` on the queue and waits for it; runs it inline when already on this queue.
    void sync(const Work& work);
    void asyncAfter(std::chrono::steady_clock::duration delay, Work work);
    bool isCurrent() const;
    // The queue the calling thread is serving, or nullptr.
    static SerialQueue* current();

private:
    friend class RepeatingTimer;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A repeating timer whose handler runs on a queue. Cancelled on destruction; cancel() waits for a
// running handler unless called from that handler. Ticks keep their phase; missed ticks are skipped, not
// bunched up. The timer stops silently when its queue is destroyed.
class RepeatingTimer {
public:
    RepeatingTimer(
        SerialQueue& queue, std::chrono::steady_clock::duration interval, std::function<void()> handler,
        std::chrono::steady_clock::duration initialDelay = std::chrono::steady_clock::duration::min());
    ~RepeatingTimer();
    void cancel();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace doziv
