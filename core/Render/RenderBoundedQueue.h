#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace doziv {

// A bounded hand-over between two pipeline stages: push waits while full, pop waits while empty; close
// wakes both sides (pop then drains what is left, push refuses).
template <typename T>
class RenderBoundedQueue {
public:
    explicit RenderBoundedQueue(size_t capacity) : capacity_(capacity) {}

    bool push(T value) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return closed_ || items_.size() < capacity_; });
        if (closed_) return false;
        items_.push_back(std::move(value));
        changed_.notify_all();
        return true;
    }
    std::optional<T> pop() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return closed_ || !items_.empty(); });
        if (items_.empty()) return std::nullopt;
        T value = std::move(items_.front());
        items_.pop_front();
        changed_.notify_all();
        return value;
    }
    // Ends the queue; `discard` drops what is still queued.
    void close(bool discard = false) {
        std::lock_guard lock(mutex_);
        closed_ = true;
        if (discard) items_.clear();
        changed_.notify_all();
    }

private:
    size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<T> items_;
    bool closed_ = false;
};

}  // namespace doziv
