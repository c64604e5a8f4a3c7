#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace doziv {

// Callbacks registered under a token. `notify` calls a snapshot of them outside its lock, so a callback
// may add or remove observers (its removal takes effect from the next notification).
template <typename... Args>
class ObserverList {
public:
    using Handler = std::function<void(Args...)>;

    uint64_t add(Handler handler) {
        std::lock_guard guard(mutex_);
        const uint64_t token = nextToken_++;
        handlers_[token] = std::move(handler);
        return token;
    }

    void remove(uint64_t token) {
        std::lock_guard guard(mutex_);
        handlers_.erase(token);
    }

    void notify(const Args&... args) const {
        std::vector<Handler> snapshot;
        {
            std::lock_guard guard(mutex_);
            snapshot.reserve(handlers_.size());
            for (const auto& [token, handler] : handlers_) snapshot.push_back(handler);
        }
        for (const auto& handler : snapshot) handler(args...);
    }

private:
    mutable std::mutex mutex_;
    std::map<uint64_t, Handler> handlers_;
    uint64_t nextToken_ = 1;
};

}  // namespace doziv
