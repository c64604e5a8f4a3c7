#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace doziv {

// Named notifications with a JSON payload. Observers run synchronously on the posting thread.
// An ObserverToken unregisters its observer when destroyed.
class NotificationCenter {
public:
    using Payload = nlohmann::json;
    using Handler = std::function<void(const std::string& name, const Payload& payload)>;
    class ObserverToken {
    public:
        ObserverToken() = default;
        ~ObserverToken();
        ObserverToken(ObserverToken&&) noexcept;
        ObserverToken& operator=(ObserverToken&&) noexcept;
        void reset();

    private:
        friend class NotificationCenter;
        std::weak_ptr<void> center_;
        uint64_t id_ = 0;
    };

    static NotificationCenter& defaultCenter();
    NotificationCenter();
    ~NotificationCenter();
    [[nodiscard]] ObserverToken addObserver(const std::string& name, Handler handler);
    void post(const std::string& name, const Payload& payload = nullptr);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace doziv
