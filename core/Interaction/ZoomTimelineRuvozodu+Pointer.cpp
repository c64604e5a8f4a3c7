// Pointer, keyboard, window and pause events.
#include "Interaction/ZoomTimelineRuvozodu.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

using Event = ZoomTimelineEvent;
using Type = ZoomTimelineEvent::EventType;

Event pointEvent(double t, Type type, Point at) {
    const Point p = ZoomTimelineRuvozodu::evenPixelAlign(at);
    return Event::make(t, type, p.x, p.y);
}

double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool isUsableRect(const Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height) && r.size.width > 0 && r.size.height > 0;
}

void setRect(Event& event, const Rect& r) {
    event.x = r.origin.x;
    event.y = r.origin.y;
    event.w = r.size.width;
    event.h = r.size.height;
}

}  // namespace

std::optional<double> ZoomTimelineRuvozodu::recordClick(Point at, double eventLatency,
                                                        bool excludeFromGuide) {
    Lock lock(mutex_);
    if (!gateOpenLocked() || isPaused_) return std::nullopt;
    const auto t = eventStampLocked(eventLatency);
    if (!t) return std::nullopt;
    Event event = pointEvent(*t, Type::click, at);
    if (excludeFromGuide) event.guideStepExcluded = true;
    appendLocked(std::move(event));
    return t;
}

std::optional<double> ZoomTimelineRuvozodu::recordRightClick(Point at, double eventLatency) {
    Lock lock(mutex_);
    if (!gateOpenLocked() || isPaused_) return std::nullopt;
    const auto t = eventStampLocked(eventLatency);
    if (!t) return std::nullopt;
    appendLocked(pointEvent(*t, Type::rightClick, at));
    return t;
}

void ZoomTimelineRuvozodu::recordScroll(Point at) {
    Lock lock(mutex_);
    if (!gateOpenLocked() || isPaused_) return;
    if (const auto t = clockLocked()) appendLocked(pointEvent(*t, Type::scroll, at));
}

std::optional<double> ZoomTimelineRuvozodu::recordDragEnd(Point at, double dragSeconds, double eventLatency) {
    if (!std::isfinite(dragSeconds) || dragSeconds < 0) return std::nullopt;
    Lock lock(mutex_);
    if (!gateOpenLocked() || isPaused_) return std::nullopt;
    const auto t = eventStampLocked(eventLatency);
    if (!t) return std::nullopt;
    const double s = *t - dragSeconds;
    double start = 0;
    if (lastPauseEndTime_ >= 0 && s < lastPauseEndTime_) {
        // A drag that lies almost wholly before the resume belongs to the paused stretch.
        if (*t - lastPauseEndTime_ <= 0.05) return std::nullopt;
        start = lastPauseEndTime_;
    } else {
        start = std::max(s, 0.0);
    }
    Event event = pointEvent(*t, Type::dragEnd, at);
    event.start = start;
    appendLocked(std::move(event));
    return t;
}

void ZoomTimelineRuvozodu::recordHoldStart(Point at) {
    Lock lock(mutex_);
    if (!gateOpenLocked()) return;
    const auto t = nowLocked();
    if (!t) return;
    isHoldOpen_ = true;
    lastPathSampleTime_ = -std::numeric_limits<double>::infinity();
    lastPathSamplePoint_.reset();
    appendLocked(pointEvent(*t, Type::holdStart, at));
}

void ZoomTimelineRuvozodu::recordHoldEnd(Point at) {
    Lock lock(mutex_);
    if (!gateOpenLocked()) return;
    const auto t = nowLocked();
    if (!t) return;
    isHoldOpen_ = false;
    lastPathSampleTime_ = -std::numeric_limits<double>::infinity();
    lastPathSamplePoint_.reset();
    autoPathBaselinePending_ = true;
    lastAutoPathSamplePoint_.reset();
    appendLocked(pointEvent(*t, Type::holdEnd, at));
}

void ZoomTimelineRuvozodu::closeOpenHoldIfNeeded() {
    Lock lock(mutex_);
    if (!isHoldOpen_) return;
    isHoldOpen_ = false;
    autoPathBaselinePending_ = true;
    lastAutoPathSamplePoint_.reset();
    // The hold still ends when the clock's owner is gone: at the last moment the recorder knows.
    const double t = nowLocked().value_or(isPaused_ ? pausedFrozenTime_ : 0);
    appendLocked(Event::make(t, Type::holdEnd));
}

void ZoomTimelineRuvozodu::recordPathSample(Point at) {
    Lock lock(mutex_);
    if (!gateOpenLocked() || !isHoldOpen_ || isPaused_) return;
    const auto t = clockLocked();
    if (!t) return;
    const Point p = evenPixelAlign(at);
    if (*t - lastPathSampleTime_ < pathSampleMinInterval) return;
    if (lastPathSamplePoint_ && distance(*lastPathSamplePoint_, p) < pathSampleMinDistance) return;
    lastPathSampleTime_ = *t;
    lastPathSamplePoint_ = p;
    appendLocked(Event::make(*t, Type::pathSample, p.x, p.y));
}

bool ZoomTimelineRuvozodu::recordAutoPathSample(Point at) {
    Lock lock(mutex_);
    if (!gateOpenLocked() || isPaused_ || isHoldOpen_) return false;
    const auto t = clockLocked();
    if (!t) return false;
    const Point p = evenPixelAlign(at);
    if (autoPathBaselinePending_) {
        autoPathBaselinePending_ = false;
        lastAutoPathSampleTime_ = *t;
        lastAutoPathSamplePoint_ = p;
        return false;
    }
    if (*t - lastAutoPathSampleTime_ < pathSampleMinInterval) return false;
    if (lastAutoPathSamplePoint_ && distance(p, *lastAutoPathSamplePoint_) < pathSampleMinDistance)
        return false;
    lastAutoPathSampleTime_ = *t;
    lastAutoPathSamplePoint_ = p;
    appendLocked(Event::make(*t, Type::autoPathSample, p.x, p.y));
    return true;
}

void ZoomTimelineRuvozodu::resetAutoPathBaseline() {
    Lock lock(mutex_);
    autoPathBaselinePending_ = true;
    lastAutoPathSamplePoint_.reset();
}

void ZoomTimelineRuvozodu::recordCursorSample(Point at, std::optional<ZoomCursorShape> shape,
                                              std::optional<bool> visible) {
    if (!cursorTraceEnabled()) return;
    Lock lock(mutex_);
    if (!gateOpenLocked() || isPaused_) return;
    const auto t = clockLocked();
    if (!t) return;
    const double heartbeat =
        overlayChannelsEnabled() ? overlayCursorSampleMinInterval : cursorSampleMinInterval;
    const bool shapeChanged = shape && (!lastWrittenCursorShape_ || *lastWrittenCursorShape_ != *shape);
    bool change = false;
    if (!visible) {
        change = shapeChanged;
    } else if (!lastCursorVisible_) {
        change = true;
    } else if (!*visible && !*lastCursorVisible_) {
        return;
    } else {
        change = shapeChanged || *visible != *lastCursorVisible_;
    }
    if (!change && *t - lastCursorSampleTime_ < heartbeat) return;
    lastCursorVisible_ = visible;
    lastCursorSampleTime_ = *t;
    Event event = Event::make(*t, Type::cursorSample);
    if (change && shapeChanged) {
        lastWrittenCursorShape_ = shape;
        event.shape = shape;
    }
    if (visible.value_or(true)) {
        const Point p = evenPixelAlign(at);
        event.x = p.x;
        event.y = p.y;
    }
    event.cursorVisible = visible;
    raiseSchemaLocked(ZoomTimelineDocument::cursorTraceSchemaVersion);
    if (visible) {
        event.cursorAnimationTime = *t;
        raiseSchemaLocked(ZoomTimelineDocument::cursorCaptureStateSchemaVersion);
    }
    appendLocked(std::move(event));
}

void ZoomTimelineRuvozodu::noteCursorShapeAvailability(bool available) {
    Lock lock(mutex_);
    if (!gateOpenLocked()) return;
    ZoomOverlayStyle style = document_.timeline.overlayStyle.value_or(ZoomOverlayStyle{});
    const bool before = style.cursorShapesAvailable.value_or(false);
    style.cursorShapesAvailable = available || before;
    if (!available) style.cursorShapesUnavailable = true;
    if (document_.timeline.overlayStyle && *document_.timeline.overlayStyle == style) return;
    document_.timeline.overlayStyle = std::move(style);
    touchLocked();
}

void ZoomTimelineRuvozodu::recordKeystroke(std::optional<std::string> label, bool secure) {
    // What was typed survives only into an overlay channel, and never for secure input.
    if (!overlayChannelsEnabled() || secure) label.reset();
    Lock lock(mutex_);
    if (!gateOpenLocked() || isPaused_) return;
    const auto t = clockLocked();
    if (!t) return;
    if (secure) {
        Event event = Event::make(*t, Type::keystroke);
        event.secure = true;
        appendLocked(std::move(event));
        return;
    }
    auto& events = document_.timeline.events;
    if (overlayChannelsEnabled()) {
        for (size_t i = events.size(); i-- > 0;) {
            const Event& e = events[i];
            if (*t - e.t > 1) break;
            if (e.type != Type::keystroke) continue;
            if (*t - e.t <= keystrokeMergeWindow) {
                // One key press reported twice, once with its label and once without.
                if (label && !e.label && !e.secure.value_or(false)) {
                    events[i].label = std::move(label);
                    changedEventLocked(i);
                    return;
                }
                if (!label && e.label) return;
            }
            break;
        }
    }
    Event event = Event::make(*t, Type::keystroke);
    event.label = std::move(label);
    appendLocked(std::move(event));
}

void ZoomTimelineRuvozodu::recordFocusRegion(const Rect& rect) {
    recordFocusObservation(rect, std::nullopt, std::nullopt);
}

void ZoomTimelineRuvozodu::recordFocusObservation(std::optional<Rect> rect,
                                                  std::optional<ZoomFocusObservation> observation,
                                                  std::optional<double> atElapsedSeconds) {
    if (rect && !isUsableRect(*rect)) rect.reset();
    if (!rect && !(observation && observation->isInvalidated)) return;
    Lock lock(mutex_);
    if (!gateOpenLocked() || isPaused_) return;
    const auto clock = clockLocked();
    if (!clock) return;
    double t = *clock;
    if (atElapsedSeconds && std::isfinite(*atElapsedSeconds))
        t = std::min(*clock, std::max(*atElapsedSeconds, 0.0));
    if (lastPauseEndTime_ >= 0 && t < lastPauseEndTime_) return;
    Event event = Event::make(t, Type::focusRegion);
    if (rect) setRect(event, *rect);
    if (observation) {
        event.focusObservation = std::move(*observation);
        raiseSchemaLocked(ZoomTimelineDocument::authoredZoomStateSchemaVersion);
    }
    appendLocked(std::move(event));
}

void ZoomTimelineRuvozodu::recordMenuRegion(const Rect& rect) {
    if (!isUsableRect(rect)) return;
    Lock lock(mutex_);
    if (!gateOpenLocked() || isPaused_) return;
    const auto t = clockLocked();
    if (!t) return;
    Event event = Event::make(*t, Type::menuRegion);
    setRect(event, rect);
    appendLocked(std::move(event));
}

void ZoomTimelineRuvozodu::recordAppSwitch(std::optional<Rect> rect, std::optional<Rect> activationRect,
                                           std::optional<double> atElapsedSeconds) {
    if (rect && !isUsableRect(*rect)) rect.reset();
    Lock lock(mutex_);
    if (!gateOpenLocked() || isPaused_) return;
    const auto now = clockLocked();
    if (!now) return;
    double b = *now;
    if (atElapsedSeconds && std::isfinite(*atElapsedSeconds))
        b = std::min(*now, std::max(*atElapsedSeconds, 0.0));
    // An app switch from before the resume moves to the resume instead of being lost.
    const double t =
        (lastPauseEndTime_ >= 0 && b < lastPauseEndTime_) ? std::min(*now, lastPauseEndTime_) : b;
    Event event = Event::make(t, Type::appSwitch);
    if (rect) setRect(event, *rect);
    if (activationRect) {
        const Rect r = activationRect->standardized();
        if (isUsableRect(r) && std::isfinite(r.origin.x + r.size.width) &&
            std::isfinite(r.origin.y + r.size.height))
            event.appSwitchActivationRect =
                ZoomPixelRect{r.origin.x, r.origin.y, r.size.width, r.size.height};
    }
    appendLocked(std::move(event));
}

void ZoomTimelineRuvozodu::recordPauseStart() {
    Lock lock(mutex_);
    if (isPaused_) return;
    const auto t = clockLocked();
    if (!t) return;
    isPaused_ = true;
    pausedFrozenTime_ = *t;
    appendLocked(Event::make(*t, Type::pauseStart));
}

void ZoomTimelineRuvozodu::recordPauseEnd() {
    Lock lock(mutex_);
    if (!isPaused_) return;
    const auto clock = clockLocked();
    if (!clock) return;
    isPaused_ = false;
    const double t = std::max(*clock, pausedFrozenTime_);
    lastPauseEndTime_ = t;
    appendLocked(Event::make(t, Type::pauseEnd));
}

}  // namespace doziv
