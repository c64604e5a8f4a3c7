#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace doziv {

// Work run one item after another on one thread, in the order it was submitted. A host puts the
// recording-control commands here as it reads them, so that their order on the wire is the order in
// which the coordinator sees them, while queries keep being answered meanwhile.
class IPCCommandQueue {
public:
    IPCCommandQueue();
    // Runs everything already submitted, then ends the thread.
    ~IPCCommandQueue();
    IPCCommandQueue(const IPCCommandQueue&) = delete;
    IPCCommandQueue& operator=(const IPCCommandQueue&) = delete;

    void submit(std::function<void()> work);
    // Returns once everything submitted so far has run.
    void drain();

private:
    void run();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> pending_;
    bool running_ = false;
    bool ending_ = false;
    std::thread worker_;
};

}  // namespace doziv
