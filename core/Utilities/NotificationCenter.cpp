#include "Utilities/NotificationCenter.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace doziv {

struct NotificationCenter::Impl {
    struct Observer {
        std::string name;
        Handler handler;
        std::atomic<bool> removed{false};
    };
    std::mutex mutex;
    std::map<uint64_t, std::shared_ptr<Observer>> observers;
    uint64_t nextId = 1;

    void remove(uint64_t id) {
        std::shared_ptr<Observer> observer;  // released after the lock, so its captures may do anything
        std::lock_guard lock(mutex);
        auto it = observers.find(id);
        if (it == observers.end()) return;
        observer = std::move(it->second);
        observer->removed = true;
        observers.erase(it);
    }
};

NotificationCenter::ObserverToken::~ObserverToken() {
    reset();
}

NotificationCenter::ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : center_(std::move(other.center_)), id_(other.id_) {
    other.center_.reset();
    other.id_ = 0;
}

NotificationCenter::ObserverToken& NotificationCenter::ObserverToken::operator=(
    ObserverToken&& other) noexcept {
    if (this != &other) {
        reset();
        center_ = std::move(other.center_);
        id_ = other.id_;
        other.center_.reset();
        other.id_ = 0;
    }
    return *this;
}

void NotificationCenter::ObserverToken::reset() {
    if (auto center = center_.lock()) std::static_pointer_cast<Impl>(center)->remove(id_);
    center_.reset();
    id_ = 0;
}

NotificationCenter& NotificationCenter::defaultCenter() {
    // Leaked: tokens held by long-lived objects may be released during static destruction.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

NotificationCenter::NotificationCenter() : impl_(std::make_shared<Impl>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter::ObserverToken NotificationCenter::addObserver(const std::string& name, Handler handler) {
    auto observer = std::make_shared<Impl::Observer>();
    observer->name = name;
    observer->handler = std::move(handler);
    ObserverToken token;
    {
        std::lock_guard lock(impl_->mutex);
        token.id_ = impl_->nextId++;
        impl_->observers.emplace(token.id_, std::move(observer));
    }
    token.center_ = std::static_pointer_cast<void>(impl_);
    return token;
}

void NotificationCenter::post(const std::string& name, const Payload& payload) {
    // Handlers run outside the lock on a snapshot, so they may add or remove observers freely; one removed
    // while this post is under way is skipped if it has not run yet.
    std::vector<std::shared_ptr<Impl::Observer>> snapshot;
    {
        std::lock_guard lock(impl_->mutex);
        for (const auto& [id, observer] : impl_->observers) {
            if (observer->name == name) snapshot.push_back(observer);
        }
    }
    for (const auto& observer : snapshot) {
        if (observer->removed) continue;
        observer->handler(name, payload);
    }
}

}  // namespace doziv
