// Step marks, agent pins, annotation and retake marks and rewind cuts.
#include "Interaction/ZoomCutRemap.h"
#include "Interaction/ZoomTimelineRuvozodu.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

using Event = ZoomTimelineEvent;
using Type = ZoomTimelineEvent::EventType;

// Nothing to attach: no text, no element frame, no window frame (a frame counts through its x).
bool isEmptyForAttach(const ZoomStepCaptureContext& c) {
    return c.isEmpty() && !c.axX && !c.winX;
}

template <typename T>
void fill(std::optional<T>& target, const std::optional<T>& incoming) {
    if (!target && incoming) target = incoming;
}

}  // namespace

std::optional<ZoomPlacedStepMark> ZoomTimelineRuvozodu::recordStepMark(
    Point at, double eventLatency, std::optional<ZoomStepCaptureContext> context,
    std::optional<double> sourceInteractionTime) {
    Lock lock(mutex_);
    if (!gateOpenLocked() || isPaused_) return std::nullopt;
    const auto t = eventStampLocked(eventLatency);
    if (!t) return std::nullopt;
    const Point p = evenPixelAlign(at);
    Event event = Event::make(*t, Type::stepMark, p.x, p.y);
    if (context && !context->isEmpty()) event.context = std::move(*context);
    event.sourceInteractionTime = sourceInteractionTime;
    appendLocked(std::move(event));
    ZoomPlacedStepMark placed{pendingStepMarks_, *t, document_.recordingId, nextStepMarkOrdinal_};
    ++nextStepMarkOrdinal_;
    return placed;
}

std::optional<int64_t> ZoomTimelineRuvozodu::undoLastStepMark() {
    Lock lock(mutex_);
    const int64_t count = pendingStepMarks_;
    if (count == 0) return std::nullopt;
    const auto t = nowLocked();
    if (!t) return std::nullopt;
    appendLocked(Event::make(*t, Type::stepMarkUndo));
    return count;
}

int64_t ZoomTimelineRuvozodu::pendingStepMarkCount() const {
    Lock lock(mutex_);
    return pendingStepMarks_;
}

std::optional<ZoomPlacedAgentPin> ZoomTimelineRuvozodu::recordAgentPin(
    Point at, std::optional<ZoomStepCaptureContext> context) {
    Lock lock(mutex_);
    if (!gateOpenLocked() || isPaused_) return std::nullopt;
    const auto t = clockLocked();
    if (!t) return std::nullopt;
    const Point p = evenPixelAlign(at);
    Event event = Event::make(*t, Type::agentPin, p.x, p.y);
    if (context && !context->isEmpty()) event.context = std::move(*context);
    appendLocked(std::move(event));
    return ZoomPlacedAgentPin{pendingAgentPins_, *t, document_.recordingId};
}

std::optional<int64_t> ZoomTimelineRuvozodu::undoLastAgentPin() {
    Lock lock(mutex_);
    const int64_t count = pendingAgentPins_;
    if (count == 0) return std::nullopt;
    const auto t = nowLocked();
    if (!t) return std::nullopt;
    appendLocked(Event::make(*t, Type::agentPinRemoved));
    return count;
}

int64_t ZoomTimelineRuvozodu::pendingAgentPinCount() const {
    Lock lock(mutex_);
    return pendingAgentPins_;
}

void ZoomTimelineRuvozodu::mergeContextIntoEventLocked(size_t index, const ZoomStepCaptureContext& incoming) {
    auto& events = document_.timeline.events;
    if (index >= events.size()) return;
    ZoomStepCaptureContext merged = events[index].context ? *events[index].context : ZoomStepCaptureContext{};
    // What the event already carries wins; a later capture only completes it.
    fill(merged.appBundleID, incoming.appBundleID);
    fill(merged.windowTitle, incoming.windowTitle);
    fill(merged.axLabel, incoming.axLabel);
    fill(merged.axRole, incoming.axRole);
    fill(merged.axX, incoming.axX);
    fill(merged.axY, incoming.axY);
    fill(merged.axW, incoming.axW);
    fill(merged.axH, incoming.axH);
    fill(merged.winX, incoming.winX);
    fill(merged.winY, incoming.winY);
    fill(merged.winW, incoming.winW);
    fill(merged.winH, incoming.winH);
    fill(merged.axValue, incoming.axValue);
    fill(merged.axPath, incoming.axPath);
    fill(merged.pageURL, incoming.pageURL);
    events[index].context = std::move(merged);
    changedEventLocked(index);
}

void ZoomTimelineRuvozodu::attachContext(const ZoomStepCaptureContext& context,
                                         const ZoomPlacedStepMark& placement) {
    if (recordingId() != placement.recordingID) return;
    if (isEmptyForAttach(context)) return;
    Lock lock(mutex_);
    const auto& events = document_.timeline.events;
    int64_t ordinal = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].type != Type::stepMark) continue;
        if (ordinal++ != placement.eventOrdinal) continue;
        if (events[i].t == placement.eventTime) mergeContextIntoEventLocked(i, context);
        return;
    }
}

void ZoomTimelineRuvozodu::attachByTime(const ZoomStepCaptureContext& context, double eventTime,
                                        const std::function<bool(Type)>& matchesType) {
    if (isEmptyForAttach(context)) return;
    Lock lock(mutex_);
    const auto index =
        lastEventIndexLocked([&](const Event& e) { return matchesType(e.type) && e.t == eventTime; });
    if (index) mergeContextIntoEventLocked(*index, context);
}

void ZoomTimelineRuvozodu::attachContextToStepMarkAt(const ZoomStepCaptureContext& context,
                                                     double eventTime) {
    attachByTime(context, eventTime, [](Type type) { return type == Type::stepMark; });
}

void ZoomTimelineRuvozodu::attachContextToClickAt(const ZoomStepCaptureContext& context, double eventTime) {
    attachByTime(context, eventTime, [](Type type) {
        return type == Type::click || type == Type::rightClick || type == Type::dragEnd;
    });
}

void ZoomTimelineRuvozodu::attachContextToAgentPinAt(const ZoomStepCaptureContext& context,
                                                     double eventTime) {
    attachByTime(context, eventTime, [](Type type) { return type == Type::agentPin; });
}

bool ZoomTimelineRuvozodu::recordAnnotationMark(const Rect& rect) {
    if (!(std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
          std::isfinite(rect.size.height) && rect.size.width > 0 && rect.size.height > 0))
        return false;
    Lock lock(mutex_);
    if (!gateOpenLocked() || isPaused_) return false;
    const auto t = clockLocked();
    if (!t) return false;
    Event event = Event::make(*t, Type::annotationMark, rect.origin.x, rect.origin.y);
    event.w = rect.size.width;
    event.h = rect.size.height;
    appendLocked(std::move(event));
    return true;
}

bool ZoomTimelineRuvozodu::recordRetakeMark() {
    Lock lock(mutex_);
    if (isPaused_) return false;
    const auto t = clockLocked();
    if (!t) return false;
    appendLocked(Event::make(*t, Type::retakeMark));
    return true;
}

bool ZoomTimelineRuvozodu::recordRewindCutLocked(double start, double end) {
    if (!(std::isfinite(start) && start >= 0 && std::isfinite(end) && start < end &&
          end - start >= ZoomCutRemap::minimumCutDuration))
        return false;
    const auto now = nowLocked();
    if (!now) return false;
    const double horizon = std::max(end, *now);
    Spans spans = pendingRewindCutSpansLocked(horizon);
    spans.insert(spans.begin(), {start, end});
    double removed = 0;
    for (const auto& [a, b] : ZoomCutRemap::normalized(spans, horizon)) removed += b - a;
    // Every cut leaves at least a second of the recording.
    if (horizon - removed + 0.0001 < ZoomCutRemap::minimumKeptDuration) return false;
    Event event = Event::make(end, Type::rewindCut);
    event.start = start;
    appendLocked(std::move(event));
    return true;
}

bool ZoomTimelineRuvozodu::recordRewindCut(double start, double end) {
    Lock lock(mutex_);
    return recordRewindCutLocked(start, end);
}

bool ZoomTimelineRuvozodu::recordRewindCutLasting(double length) {
    if (!std::isfinite(length) || length <= 0) return false;
    Lock lock(mutex_);
    const auto now = nowLocked();
    if (!now) return false;
    return recordRewindCutLocked(std::max(0.0, *now - length), *now);
}

bool ZoomTimelineRuvozodu::undoLastRewindCut() {
    Lock lock(mutex_);
    const auto index = lastEventIndexLocked([](const Event& e) { return e.type == Type::rewindCut; });
    if (!index) return false;
    auto& events = document_.timeline.events;
    events.erase(events.begin() + std::ptrdiff_t(*index));
    --rewindCutCount_;
    changedEventLocked(*index);
    return true;
}

bool ZoomTimelineRuvozodu::hasRewindCuts() const {
    Lock lock(mutex_);
    return rewindCutCount_ > 0;
}

ZoomTimelineRuvozodu::Spans ZoomTimelineRuvozodu::pendingRewindCutSpansLocked(
    double horizon, std::optional<size_t> skip) const {
    Spans spans;
    if (rewindCutCount_ == 0) return spans;
    const auto& events = document_.timeline.events;
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        if (e.type != Type::rewindCut || (skip && *skip == i) || !e.start) continue;
        if (std::isfinite(*e.start) && std::isfinite(e.t) && e.t > *e.start)
            spans.emplace_back(*e.start, e.t);
    }
    if (spans.empty()) return spans;
    return ZoomCutRemap::normalized(spans, horizon);
}

ZoomTimelineRuvozodu::Spans ZoomTimelineRuvozodu::pendingRewindCutSpans() const {
    Lock lock(mutex_);
    const auto now = nowLocked();
    if (!now) return {};
    return pendingRewindCutSpansLocked(*now);
}

ZoomTimelineRuvozodu::Spans ZoomTimelineRuvozodu::pendingRewindCutSpansAfterUndo() const {
    Lock lock(mutex_);
    const auto now = nowLocked();
    if (!now) return {};
    const auto last = lastEventIndexLocked([](const Event& e) { return e.type == Type::rewindCut; });
    if (!last) return {};
    return pendingRewindCutSpansLocked(*now, last);
}

}  // namespace doziv
