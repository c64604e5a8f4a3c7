#pragma once
#include <memory>
#include <optional>
#include <utility>

namespace doziv {

// An optional value that copies share until one of them is assigned anew. Large records that ride on
// every timeline event (contexts, decorations) live in it, so copying a long event list stays cheap.
template <typename T>
class ZoomSharedValue {
public:
    ZoomSharedValue() = default;
    ZoomSharedValue(std::nullopt_t) {}
    ZoomSharedValue(T value) : value_(std::make_shared<const T>(std::move(value))) {}
    ZoomSharedValue(const std::optional<T>& value) {
        if (value) value_ = std::make_shared<const T>(*value);
    }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }
    void reset() { value_.reset(); }
    std::optional<T> optional() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }

    friend bool operator==(const ZoomSharedValue& a, const ZoomSharedValue& b) {
        if (!a.value_ || !b.value_) return !a.value_ && !b.value_;
        return a.value_ == b.value_ || *a.value_ == *b.value_;
    }

private:
    std::shared_ptr<const T> value_;
};

}  // namespace doziv
