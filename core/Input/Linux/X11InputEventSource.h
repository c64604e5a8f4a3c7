#pragma once
#include "Input/InputEventSource.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace doziv {

class AtspiFocusTracker;

// Global input of an X11 desktop: XInput2 raw events on the root window (XTEST input from tools arrives
// the same way), key names through xkbcommon, the pointer image through XFixes cursor notifications,
// the active window through _NET_ACTIVE_WINDOW, and the focused element through the accessibility bus
// when one runs. Everything is read on a connection and a thread of its own.
class X11InputEventSource : public InputEventSource {
public:
    // `displayName`: nullptr for $DISPLAY.
    explicit X11InputEventSource(const char* displayName = nullptr);
    ~X11InputEventSource() override;

    bool start(Handlers handlers) override;
    void stop() override;
    std::optional<Point> pointerPosition() override;
    std::optional<CursorImageDescription> currentCursor() override;
    bool keyboardGrabbedElsewhere() override;
    std::optional<Rect> displayRootBounds(std::optional<uint32_t> displayID) override;

private:
    struct Connection;
    void run();
    void handleGenericEvent(const void* event);
    void handleCursorChange();
    void handleActiveWindowChange();

    std::optional<std::string> displayName_;
    Handlers handlers_;
    // The event thread's connection; the query connection serves callers on other threads.
    std::unique_ptr<Connection> events_;
    std::unique_ptr<Connection> queries_;
    std::mutex queryMutex_;
    std::unique_ptr<AtspiFocusTracker> focus_;
    std::thread thread_;
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};
};

}  // namespace doziv
