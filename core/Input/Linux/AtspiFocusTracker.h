#pragma once
#include "Input/InputEventSource.h"

#include <atomic>
#include <functional>
#include <thread>

namespace doziv {

// Focus changes from the accessibility bus (AT-SPI), on a thread and a main loop of its own. Without a
// bus there are simply no observations: that is logged once and is never an error.
class AtspiFocusTracker {
public:
    AtspiFocusTracker() = default;
    ~AtspiFocusTracker();
    AtspiFocusTracker(const AtspiFocusTracker&) = delete;
    AtspiFocusTracker& operator=(const AtspiFocusTracker&) = delete;

    void start(std::function<void(const FocusedElementInfo&)> onFocus);
    void stop();

private:
    void run();

    std::function<void(const FocusedElementInfo&)> onFocus_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

}  // namespace doziv
