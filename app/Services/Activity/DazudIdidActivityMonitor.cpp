#include "Services/Activity/DazudIdidActivityMonitor.h"

#include "Utilities/Log.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <unistd.h>

#include <chrono>
#include <cmath>

namespace doziv {
namespace {

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

DazudIdidActivityMonitor::Environment DazudIdidActivityMonitor::desktopEnvironment() {
    Environment env;
    env.uptime = monotonicSeconds;
    env.mainDisplayHeight = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? static_cast<double>(screen->virtualGeometry().height()) : 0.0;
    };
    env.isOwnWindowAtPoint = [](QPointF bottomLeftPoint) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return false;
        const QPoint topLeft(static_cast<int>(bottomLeftPoint.x()),
                             static_cast<int>(screen->virtualGeometry().height() - bottomLeftPoint.y()));
        for (const QWindow* w : QGuiApplication::topLevelWindows()) {
            if (w->isVisible() && w->geometry().contains(topLeft)) return true;
        }
        return false;
    };
    env.ownPID = ::getpid();
    return env;
}

DazudIdidActivityMonitor::DazudIdidActivityMonitor(Environment environment, double clickDebounceInterval)
    : env_(std::move(environment)), clickDebounceInterval_(clickDebounceInterval) {
    appSwitchSettle_.setSingleShot(true);
    appSwitchSettle_.setInterval(appSwitchSettleMilliseconds);
}

DazudIdidActivityMonitor::~DazudIdidActivityMonitor() {
    stop();
}

void DazudIdidActivityMonitor::start(bool clicksEnabled, bool paused, bool clicksOnly) {
    if (source_) return;
    degraded_ = false;
    paused_ = paused;
    clicksOnly_ = clicksOnly;
    clicksEnabled_ = clicksEnabled;
    source_ = env_.makeSource ? env_.makeSource() : nullptr;
    QPointer<DazudIdidActivityMonitor> self(this);
    InputEventSource::Handlers handlers;
    // The source calls from its own thread; everything here happens on the main thread.
    handlers.onInput = [self](const InputEvent& e) {
        QMetaObject::invokeMethod(
            self,
            [self, e] {
                if (self) self->handleInput(e);
            },
            Qt::QueuedConnection);
    };
    if (onAppSwitch_ && !clicksOnly) {
        handlers.onActiveWindow = [self](const ActiveWindowInfo& w) {
            QMetaObject::invokeMethod(
                self,
                [self, w] {
                    if (self) self->handleActiveWindow(w);
                },
                Qt::QueuedConnection);
        };
    }
    if (!source_ || !source_->start(std::move(handlers))) {
        // Nothing else on this desktop can see other applications' input.
        source_.reset();
        degraded_ = true;
        logWarning("DazudIdid",
                   "No global input on this desktop: clicks and keys of other applications are not seen");
    }
}

void DazudIdidActivityMonitor::stop() {
    ++callbackGeneration_;
    pendingDragDown_.reset();
    if (source_) {
        source_->stop();
        source_.reset();
    }
    appSwitchSettle_.stop();
    appSwitchSettle_.disconnect(this);
}

void DazudIdidActivityMonitor::notePaused() {
    paused_ = true;
    pendingDragDown_.reset();
    appSwitchSettle_.stop();
}

double DazudIdidActivityMonitor::eventUptime(double age) const {
    const double now = env_.uptime();
    const double t = now - age;
    if (age > 0 && std::isfinite(t) && t > 0 && now - t <= 10 && t <= now + 0.005) return std::min(now, t);
    return now;
}

QPointF DazudIdidActivityMonitor::toDesktop(Point root) const {
    return {root.x, env_.mainDisplayHeight() - root.y};
}

void DazudIdidActivityMonitor::handleInput(const InputEvent& e) {
    if (!source_) return;
    if (e.kind == InputEvent::Kind::keyRelease) return;
    if (e.kind == InputEvent::Kind::keyPress) {
        if (!e.isModifier && !clicksOnly_) dispatchGuarded(onKeystroke_);
        return;
    }
    if (!clicksEnabled_) return;
    const bool press = e.kind == InputEvent::Kind::buttonPress;
    const bool left = e.button == 1, right = e.button == 3, wheel = e.button >= 4 && e.button <= 7;
    if (clicksOnly_) {
        if (!press || !(left || right)) return;
    } else {
        if (wheel) {
            if (!press || paused_ || env_.uptime() - lastScrollFire_ < scrollInterval) return;
        } else if (!((press && (left || right)) || (!press && left))) {
            return;
        }
    }
    const QPointF point = toDesktop(e.rootPosition);
    const double uptime = eventUptime(e.age);
    if (left && press) pendingDragDown_.reset();
    if (left && !press) {
        resolveDragCandidate(point, uptime);
        return;
    }
    // Presses and scrolls over our own windows are the user working with Doziv, not the recording.
    if (env_.isOwnWindowAtPoint && env_.isOwnWindowAtPoint(point)) return;
    if (wheel) {
        registerScroll(point);
    } else if (right || (left && (e.modifiers & InputModifier::control))) {
        registerRightClick(point, uptime);
    } else {
        if (!paused_ && !clicksOnly_) pendingDragDown_ = DragDown{point, uptime};
        registerClick(point, (e.modifiers & InputModifier::alt) != 0, uptime);
    }
}

void DazudIdidActivityMonitor::registerClick(QPointF point, bool optionDown, double uptime) {
    if (paused_) return;
    dispatchGuarded(onDecorationClick_, point, false, uptime);
    if (uptime - lastClickFire_ >= clickDebounceInterval_) {
        lastClickFire_ = uptime;
        dispatchGuarded(onClick_, point, optionDown, uptime);
    }
}

void DazudIdidActivityMonitor::registerRightClick(QPointF point, double uptime) {
    if (paused_) return;
    dispatchGuarded(onDecorationClick_, point, true, uptime);
    if (uptime - lastClickFire_ >= clickDebounceInterval_) {
        lastClickFire_ = uptime;
        dispatchGuarded(onRightClick_, point, uptime);
    }
}

void DazudIdidActivityMonitor::registerScroll(QPointF point) {
    const double now = env_.uptime();
    if (paused_ || now - lastScrollFire_ < scrollInterval) return;
    lastScrollFire_ = now;
    dispatchGuarded(onScroll_, point);
}

void DazudIdidActivityMonitor::resolveDragCandidate(QPointF upPoint, double uptime) {
    if (!pendingDragDown_) return;
    const DragDown down = *pendingDragDown_;
    pendingDragDown_.reset();
    const QPointF d = upPoint - down.point;
    if (std::hypot(d.x(), d.y()) < dragMinimumDistance) return;
    dispatchGuarded(onDragEnd_, upPoint, std::max(0.0, uptime - down.uptime), uptime);
}

template <typename Handler, typename... Args>
void DazudIdidActivityMonitor::dispatchGuarded(const Handler& handler, Args... args) {
    if (!handler) return;
    QPointer<DazudIdidActivityMonitor> self(this);
    const uint64_t generation = callbackGeneration_;
    QMetaObject::invokeMethod(
        this,
        [self, generation, handler, args...] {
            if (self && self->callbackGeneration_ == generation) handler(args...);
        },
        Qt::QueuedConnection);
}

std::optional<QRectF> DazudIdidActivityMonitor::windowRect(int64_t pid) const {
    if (env_.windowRectForPID) return env_.windowRectForPID(pid);
    const auto found = knownWindowRects_.find(pid);
    return found == knownWindowRects_.end() ? std::nullopt : std::optional<QRectF>(found->second);
}

void DazudIdidActivityMonitor::handleActiveWindow(const ActiveWindowInfo& window) {
    if (!source_ || !onAppSwitch_ || clicksOnly_) return;
    // Only the latest activation within the settle delay counts.
    appSwitchSettle_.stop();
    appSwitchSettle_.disconnect(this);
    if (!window.pid || *window.pid < 1 || *window.pid == env_.ownPID || paused_) return;
    const int64_t pid = *window.pid;
    const double activatedAt = env_.uptime();
    if (window.rootRect) {
        const Rect& r = *window.rootRect;
        knownWindowRects_[pid] = QRectF(r.origin.x, env_.mainDisplayHeight() - r.origin.y - r.size.height,
                                        r.size.width, r.size.height);
    }
    const auto atActivation = windowRect(pid);
    connect(&appSwitchSettle_, &QTimer::timeout, this, [this, pid, activatedAt, atActivation] {
        appSwitchSettle_.disconnect(this);
        if (!source_ || !onAppSwitch_) return;
        const auto settled = windowRect(pid);
        onAppSwitch_(settled, atActivation, env_.uptime() - activatedAt);
    });
    appSwitchSettle_.start();
}

}  // namespace doziv
