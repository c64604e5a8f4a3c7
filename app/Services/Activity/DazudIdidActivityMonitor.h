#pragma once
#include "Input/InputEventSource.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace doziv {

// The one listener to the user's global mouse and keyboard during a recording: clicks (debounced),
// right clicks (also Ctrl+click), scrolls (at most two a second), drags, keystrokes and switches to
// another application. It never changes or swallows an event. Positions are desktop coordinates with
// the origin at the bottom left of the main display and y upwards; times are seconds of the monotonic
// clock. Callbacks run on the main thread; a stop drops deliveries still queued.
class DazudIdidActivityMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr double defaultClickDebounceInterval = 0.15;
    static constexpr double scrollInterval = 0.5;
    static constexpr double dragMinimumDistance = 40;
    static constexpr int appSwitchSettleMilliseconds = 800;

    // What the monitor asks of the desktop; tests give their own.
    struct Environment {
        std::function<std::unique_ptr<InputEventSource>()> makeSource = makeInputEventSource;
        std::function<double()> uptime;                   // monotonic seconds
        std::function<double()> mainDisplayHeight;        // for the bottom-left origin
        std::function<bool(QPointF)> isOwnWindowAtPoint;  // bottom-left-origin point
        // The frontmost window of a process; unset, the frames the window manager reported are used.
        std::function<std::optional<QRectF>(int64_t pid)> windowRectForPID;
        int64_t ownPID = 0;
    };
    static Environment desktopEnvironment();

    explicit DazudIdidActivityMonitor(Environment environment = desktopEnvironment(),
                                      double clickDebounceInterval = defaultClickDebounceInterval);
    ~DazudIdidActivityMonitor() override;

    using ClickHandler = std::function<void(QPointF, bool optionDown, double uptime)>;
    using DecorationClickHandler = std::function<void(QPointF, bool isRightClick, double uptime)>;
    using RightClickHandler = std::function<void(QPointF, double uptime)>;
    using ScrollHandler = std::function<void(QPointF)>;
    using DragEndHandler = std::function<void(QPointF releasePoint, double dragSeconds, double uptime)>;
    using AppSwitchHandler = std::function<void(std::optional<QRectF> window,
                                                std::optional<QRectF> atActivation, double ageSeconds)>;
    // Set before start.
    void setOnClick(ClickHandler h) { onClick_ = std::move(h); }
    void setOnDecorationClick(DecorationClickHandler h) { onDecorationClick_ = std::move(h); }
    void setOnKeystroke(std::function<void()> h) { onKeystroke_ = std::move(h); }
    void setOnRightClick(RightClickHandler h) { onRightClick_ = std::move(h); }
    void setOnScroll(ScrollHandler h) { onScroll_ = std::move(h); }
    void setOnDragEnd(DragEndHandler h) { onDragEnd_ = std::move(h); }
    void setOnAppSwitch(AppSwitchHandler h) { onAppSwitch_ = std::move(h); }

    void start(bool clicksEnabled, bool paused, bool clicksOnly);
    void stop();
    void notePaused();
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    bool isRunning() const { return source_ != nullptr; }
    // True when the desktop offers no global input (a Wayland session, a refused X connection).
    bool didDegradeToFallback() const { return degraded_; }

    // One event as the source saw it; runs on the main thread (the source's handler posts here).
    void handleInput(const InputEvent& event);
    void handleActiveWindow(const ActiveWindowInfo& window);

private:
    struct DragDown {
        QPointF point;
        double uptime;
    };
    double eventUptime(double age) const;
    QPointF toDesktop(Point root) const;
    void registerClick(QPointF point, bool optionDown, double uptime);
    void registerRightClick(QPointF point, double uptime);
    void registerScroll(QPointF point);
    void resolveDragCandidate(QPointF upPoint, double uptime);
    std::optional<QRectF> windowRect(int64_t pid) const;
    template <typename Handler, typename... Args>
    void dispatchGuarded(const Handler& handler, Args... args);

    ClickHandler onClick_;
    DecorationClickHandler onDecorationClick_;
    std::function<void()> onKeystroke_;
    RightClickHandler onRightClick_;
    ScrollHandler onScroll_;
    DragEndHandler onDragEnd_;
    AppSwitchHandler onAppSwitch_;
    Environment env_;
    double clickDebounceInterval_;
    std::unique_ptr<InputEventSource> source_;
    bool clicksEnabled_ = false;
    bool clicksOnly_ = false;
    bool paused_ = false;
    bool degraded_ = false;
    double lastClickFire_ = 0;
    double lastScrollFire_ = 0;
    std::optional<DragDown> pendingDragDown_;
    uint64_t callbackGeneration_ = 0;
    QTimer appSwitchSettle_;
    std::map<int64_t, QRectF> knownWindowRects_;
};

}  // namespace doziv
