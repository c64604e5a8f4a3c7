#pragma once
// A bounded, thread-safe first-in-first-out queue that answers a full queue by its drop strategy: evict
// the oldest element, refuse the new one as dropped, or refuse it without dropping. It counts what it
// did; the figures come out as a Statistics record with a JSON form.
#include "Utilities/Json.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace doziv {

// The figures of one queue (they do not depend on the element type).
struct BackPressureStatistics {
    int64_t totalEnqueued = 0;
    int64_t totalDequeued = 0;
    int64_t totalDropped = 0;
    int64_t maxQueueDepth = 0;
    int64_t backPressureEvents = 0;
    double dropRate = 0;  // dropped ÷ enqueued; 0 before anything was enqueued

    bool passed() const { return dropRate < 0.01; }
    // The six keys above (not `passed`).
    Json toJson() const;
    // Every key required with its type; throws JsonError.
    static BackPressureStatistics fromJson(const Json& object);
};

template <typename Element>
class BackPressureBuffer {
public:
    enum class DropStrategy { dropOldest, dropNewest, dropNone };
    using Statistics = BackPressureStatistics;

    // The handlers run on the enqueuing thread with the queue's lock held: they must not call back
    // into this queue, and should return quickly. Set them before elements flow.
    std::function<void()> onBackPressure;
    std::function<void(const Element&)> onDrop;

    // A negative capacity counts as 0.
    BackPressureBuffer(int64_t capacity, DropStrategy dropStrategy)
        : capacity_(capacity < 0 ? 0 : capacity), dropStrategy_(dropStrategy) {}

    int64_t capacity() const { return capacity_; }
    DropStrategy dropStrategy() const { return dropStrategy_; }

    // True when the element was stored.
    bool enqueue(Element element) {
        std::lock_guard lock(lock_);
        ++totalEnqueued_;
        if (int64_t(buffer_.size()) < capacity_) {
            store(std::move(element));
            return true;
        }
        ++backPressureEvents_;
        if (onBackPressure) onBackPressure();
        switch (dropStrategy_) {
            case DropStrategy::dropOldest:
                if (!buffer_.empty()) {
                    Element oldest = std::move(buffer_.front());
                    buffer_.pop_front();
                    ++totalDropped_;
                    if (onDrop) onDrop(oldest);
                }
                store(std::move(element));
                return true;
            case DropStrategy::dropNewest:
                ++totalDropped_;
                if (onDrop) onDrop(element);
                return false;
            case DropStrategy::dropNone:
                return false;
        }
        return false;
    }

    std::optional<Element> dequeue() {
        std::lock_guard lock(lock_);
        if (buffer_.empty()) return std::nullopt;
        ++totalDequeued_;
        Element first = std::move(buffer_.front());
        buffer_.pop_front();
        return first;
    }

    std::optional<Element> peek() const {
        std::lock_guard lock(lock_);
        if (buffer_.empty()) return std::nullopt;
        return buffer_.front();
    }

    int64_t count() const {
        std::lock_guard lock(lock_);
        return int64_t(buffer_.size());
    }
    bool isEmpty() const { return count() == 0; }
    bool isFull() const {
        std::lock_guard lock(lock_);
        return int64_t(buffer_.size()) >= capacity_;
    }

    // Discards every element, oldest first, each one counted and reported as dropped.
    void clear() {
        std::lock_guard lock(lock_);
        for (const auto& element : buffer_)
            if (onDrop) onDrop(element);
        totalDropped_ += int64_t(buffer_.size());
        buffer_.clear();
    }

    Statistics statistics() const {
        std::lock_guard lock(lock_);
        Statistics s;
        s.totalEnqueued = totalEnqueued_;
        s.totalDequeued = totalDequeued_;
        s.totalDropped = totalDropped_;
        s.maxQueueDepth = maxQueueDepth_;
        s.backPressureEvents = backPressureEvents_;
        s.dropRate = totalEnqueued_ < 1 ? 0 : double(totalDropped_) / double(totalEnqueued_);
        return s;
    }

    // Counters to 0; the deepest queue so far becomes what is held now (the elements stay).
    void resetStatistics() {
        std::lock_guard lock(lock_);
        totalEnqueued_ = totalDequeued_ = totalDropped_ = backPressureEvents_ = 0;
        maxQueueDepth_ = int64_t(buffer_.size());
    }

private:
    void store(Element element) {
        buffer_.push_back(std::move(element));
        if (int64_t(buffer_.size()) > maxQueueDepth_) maxQueueDepth_ = int64_t(buffer_.size());
    }

    const int64_t capacity_;
    const DropStrategy dropStrategy_;
    mutable std::mutex lock_;
    std::deque<Element> buffer_;
    int64_t totalEnqueued_ = 0, totalDequeued_ = 0, totalDropped_ = 0, maxQueueDepth_ = 0,
            backPressureEvents_ = 0;
};

}  // namespace doziv
