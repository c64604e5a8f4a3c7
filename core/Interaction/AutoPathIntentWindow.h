#pragma once
#include <cstdint>
#include <mutex>
#include <optional>

namespace doziv {

// The short stretch after an interaction in which free pointer motion is worth sampling: open for
// `deadline` after each interaction, prolonged by motion but never beyond `motionExtensionCap` past
// that. Times are seconds of one monotonic clock chosen by the caller. Every operation is atomic.
class AutoPathIntentWindow {
public:
    static constexpr double deadline = 1.2;
    static constexpr double motionExtensionCap = 3;

    bool isOpen(double now);
    void close();
    bool openOrExtend(double now);
    bool extendIfOpen(double now);
    bool extendForMotion(double now);
    int64_t timesOpened() const;
    std::optional<double> closesAt() const;

private:
    mutable std::mutex mutex_;
    std::optional<double> closesAt_;
    double lastInteraction_ = 0;
    int64_t openCount_ = 0;
};

}  // namespace doziv
