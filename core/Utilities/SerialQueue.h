#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace doziv {

// A dispatch-queue stand-in: one worker thread that runs submitted work in order. The label is kept
// as given ("com.doziv.assetwriter"); the thread's OS name is its last 15 characters.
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
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A repeating timer whose handler runs on a queue. Cancelled on destruction; cancel() waits for a
// running handler unless called from that handler.
class RepeatingTimer {
public:
    RepeatingTimer(SerialQueue& queue, std::chrono::steady_clock::duration interval, std::function<void()> handler,
                   std::chrono::steady_clock::duration initialDelay = std::chrono::steady_clock::duration::min());
    ~RepeatingTimer();
    void cancel();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace doziv
