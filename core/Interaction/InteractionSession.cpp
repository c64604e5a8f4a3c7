#include "Interaction/InteractionSession.h"

#include "AutoZoom/AutomaticZoomGenerator.h"

#include "Utilities/Log.h"

#include <cmath>

namespace doziv {

namespace {

constexpr double kDragDistance = 8;      // root pixels between press and release that make a drag
constexpr double kGrabProbeReuse = 0.5;  // seconds a keyboard-grab probe answers for

}  // namespace

std::unique_ptr<InteractionSession> InteractionSession::make(const RecordingConfiguration& configuration,
                                                             Rect displayBounds, uint32_t mainDisplayID,
                                                             ZoomTimelineRuvozodu::TimeSource timeSource,
                                                             std::unique_ptr<InputEventSource> source,
                                                             Options options) {
    auto capture = ZoomTimelineRuvozodu::makeCaptureInfo(configuration, mainDisplayID, 1.0);
    if (!capture) return nullptr;
    auto session = std::make_unique<InteractionSession>(
        std::move(*capture), RecordingCoordinateSpace::from(configuration, displayBounds),
        std::move(timeSource), std::move(source), options);
    if (configuration.captureIntent) session->recorder().markCaptureIntent(*configuration.captureIntent);
    logInfo("Coordinator", "ZoomTimelineRuvozodu initialized (Studio Mode)");
    return session;
}

std::shared_ptr<InteractionSession> InteractionSession::startForRecording(
    const RecordingConfiguration& configuration, const Path& videoURL,
    const std::optional<RecordingProjectStorage::Reference>& project,
    const std::shared_ptr<TimestampSynchronizer>& clock, bool periodicFlush) {
    if (!configuration.studioMode) return nullptr;
    auto source = makeInputEventSource();
    std::optional<Rect> bounds;
    if (source) bounds = source->displayRootBounds(configuration.displayID);
    if (!bounds) bounds = Rect(0, 0, double(configuration.videoWidth), double(configuration.videoHeight));
    std::weak_ptr<TimestampSynchronizer> weakClock = clock;
    auto timeSource = [weakClock]() -> std::optional<double> {
        const auto synchronizer = weakClock.lock();
        if (!synchronizer) return std::nullopt;
        const double seconds = synchronizer->currentRecordingTime().seconds();
        return std::isfinite(seconds) ? seconds : 0.0;
    };
    Options options;
    options.periodicFlush = periodicFlush;
    std::shared_ptr<InteractionSession> session = make(
        configuration, *bounds, configuration.displayID.value_or(0), timeSource, std::move(source), options);
    if (session) session->start(videoURL, project);
    return session;
}

InteractionSession::InteractionSession(ZoomCaptureInfo capture, RecordingCoordinateSpace space,
                                       ZoomTimelineRuvozodu::TimeSource timeSource,
                                       std::unique_ptr<InputEventSource> source, Options options)
    : options_(options),
      space_(space),
      recorder_(std::make_unique<ZoomTimelineRuvozodu>(std::move(capture), std::move(timeSource))),
      source_(std::move(source)) {
    recorder_->setCursorTraceEnabled(options_.cursorTrace || options_.overlayChannels);
    recorder_->setOverlayChannelsEnabled(options_.overlayChannels);
}

InteractionSession::~InteractionSession() {
    stopFeeds();
}

double InteractionSession::uptime() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

void InteractionSession::start(const Path& videoURL,
                               std::optional<RecordingProjectStorage::Reference> project) {
    videoURL_ = videoURL;
    project_ = std::move(project);
    window_.close();
    if (source_) {
        InputEventSource::Handlers handlers;
        handlers.onInput = [this](const InputEvent& e) { handleInput(e); };
        handlers.onCursor = [this](const CursorImageDescription& c) {
            std::lock_guard lock(stateMutex_);
            cursor_ = c;
        };
        handlers.onActiveWindow = [this](const ActiveWindowInfo& w) { handleActiveWindow(w); };
        handlers.onFocus = [this](const FocusedElementInfo& f) { handleFocus(f); };
        if (!source_->start(std::move(handlers))) source_.reset();
    }
    {
        std::lock_guard lock(loopMutex_);
        stopping_ = flushStopping_ = false;
        started_feeds_ = true;
    }
    tickThread_ = std::thread([this] { tickLoop(); });
    if (options_.periodicFlush) {
        flushThread_ = std::thread([this] { flushLoop(); });
        logInfo("Coordinator", "Periodic sidecar flush started (every {}s)",
                std::chrono::duration_cast<std::chrono::seconds>(options_.flushInterval).count());
    }
}

void InteractionSession::pause() {
    recorder_->recordPauseStart();
}
void InteractionSession::resume() {
    recorder_->recordPauseEnd();
}

void InteractionSession::noteAutoPathInteraction() {
    const double now = uptime();
    if (window_.extendIfOpen(now)) {
        loopWake_.notify_all();
        return;
    }
    window_.close();
    recorder_->resetAutoPathBaseline();
    window_.openOrExtend(now);
    loopWake_.notify_all();
}

bool InteractionSession::keystrokeIsSecure() {
    std::lock_guard lock(stateMutex_);
    if (focusSecure_) return true;
    if (!source_) return false;
    const double now = uptime();
    if (!lastGrabProbe_ || now - *lastGrabProbe_ > kGrabProbeReuse) {
        lastGrabProbeSecure_ = source_->keyboardGrabbedElsewhere();
        lastGrabProbe_ = now;
    }
    return lastGrabProbeSecure_;
}

void InteractionSession::handleInput(const InputEvent& event) {
    const Point p = space_.recordingPoint(event.rootPosition);
    const double now = uptime();
    switch (event.kind) {
        case InputEvent::Kind::buttonPress:
            if (event.button == 1) {
                leftPress_ = Press{event.rootPosition, now - event.age};
                recorder_->recordHoldStart(p);
            } else if (event.button == 3) {
                if (recorder_->recordRightClick(p, event.age)) noteAutoPathInteraction();
            } else if (event.button >= 4 && event.button <= 7) {
                recorder_->recordScroll(p);
            }
            break;
        case InputEvent::Kind::buttonRelease: {
            if (event.button != 1 || !leftPress_) break;
            const Press press = *leftPress_;
            leftPress_.reset();
            recorder_->recordHoldEnd(p);
            const double moved =
                std::hypot(event.rootPosition.x - press.root.x, event.rootPosition.y - press.root.y);
            std::optional<double> t;
            if (moved >= kDragDistance) {
                t = recorder_->recordDragEnd(p, std::max(now - event.age - press.uptime, 0.0), event.age);
            } else {
                // A click happened when the button went down.
                t = recorder_->recordClick(space_.recordingPoint(press.root),
                                           std::max(now - press.uptime, 0.0));
            }
            if (!t) break;
            noteAutoPathInteraction();
            if (activeWindow_) {
                ZoomStepCaptureContext context;
                if (!activeWindow_->appClass.empty()) context.appBundleID = activeWindow_->appClass;
                if (!activeWindow_->title.empty()) context.windowTitle = activeWindow_->title;
                if (activeWindow_->rootRect) {
                    if (const auto r = space_.masterRect(*activeWindow_->rootRect)) {
                        context.winX = r->origin.x;
                        context.winY = r->origin.y;
                        context.winW = r->size.width;
                        context.winH = r->size.height;
                    }
                }
                recorder_->attachContextToClickAt(context, *t);
            }
            break;
        }
        case InputEvent::Kind::keyPress:
            if (event.isModifier) break;
            recorder_->recordKeystroke(event.keyLabel, keystrokeIsSecure());
            noteAutoPathInteraction();
            break;
        case InputEvent::Kind::keyRelease:
            break;
    }
}

void InteractionSession::handleActiveWindow(const ActiveWindowInfo& info) {
    const bool first = !sawFirstWindow_;
    sawFirstWindow_ = true;
    const bool changed = !activeWindow_ || activeWindow_->window != info.window;
    activeWindow_ = info;
    // The window active when the recording began is where it starts, not a switch.
    if (first || !changed) return;
    std::optional<Rect> rect;
    if (info.rootRect) rect = space_.masterRect(*info.rootRect);
    recorder_->recordAppSwitch(rect, std::nullopt, std::nullopt);
}

void InteractionSession::handleFocus(const FocusedElementInfo& info) {
    {
        std::lock_guard lock(stateMutex_);
        focusSecure_ = info.secure;
    }
    ZoomFocusObservation observation;
    observation.targetID = info.targetID;
    std::optional<Rect> rect;
    if (info.rootRect && space_.retainedFraction(*info.rootRect) >= 0.5)
        rect = space_.masterRect(*info.rootRect);
    if (!rect) observation.isInvalidated = true;
    recorder_->recordFocusObservation(rect, observation, std::nullopt);
}

void InteractionSession::cursorTraceTick() {
    if (!source_) return;
    const auto root = source_->pointerPosition();
    if (!root) return;
    std::optional<bool> visible;
    std::optional<ZoomCursorShape> shape;
    if (options_.overlayChannels) {
        visible = space_.containsPoint(*root);
        if (options_.cursorShapes) {
            std::optional<CursorImageDescription> cursor;
            {
                std::lock_guard lock(stateMutex_);
                cursor = cursor_;
            }
            shape = classifier_.classifySystemCursor(cursor);
            recorder_->noteCursorShapeAvailability(shape.has_value());
            if (!shape) shape = ZoomCursorShape::arrow;
        }
    }
    recorder_->recordCursorSample(space_.recordingPoint(*root), shape, visible);
}

void InteractionSession::autoPathTick() {
    if (!source_ || !window_.isOpen(uptime())) return;
    const auto root = source_->pointerPosition();
    if (!root || !space_.containsPoint(*root)) return;
    if (recorder_->recordAutoPathSample(space_.recordingPoint(*root))) window_.extendForMotion(uptime());
}

void InteractionSession::tickLoop() {
    using namespace std::chrono;
    const auto traceInterval = duration_cast<steady_clock::duration>(
        duration<double>(options_.overlayChannels ? ZoomTimelineRuvozodu::overlayCursorSampleMinInterval
                                                  : ZoomTimelineRuvozodu::cursorSampleMinInterval));
    const auto pathInterval =
        duration_cast<steady_clock::duration>(duration<double>(ZoomTimelineRuvozodu::pathSampleMinInterval));
    auto nextTrace = steady_clock::now();
    auto nextPath = steady_clock::now();
    std::unique_lock lock(loopMutex_);
    while (!stopping_) {
        const bool sampling = window_.isOpen(uptime());
        auto wake =
            options_.cursorTrace || options_.overlayChannels ? nextTrace : steady_clock::now() + seconds(1);
        if (sampling) wake = std::min(wake, nextPath);
        loopWake_.wait_until(lock, wake, [&] { return stopping_; });
        if (stopping_) break;
        lock.unlock();
        const auto now = steady_clock::now();
        if ((options_.cursorTrace || options_.overlayChannels) && now >= nextTrace) {
            cursorTraceTick();
            nextTrace = now + traceInterval;
        }
        if (now >= nextPath) {
            autoPathTick();
            nextPath = now + pathInterval;
        }
        lock.lock();
    }
}

void InteractionSession::flushLoop() {
    std::unique_lock lock(loopMutex_);
    while (!flushStopping_) {
        if (loopWake_.wait_for(lock, options_.flushInterval, [&] { return flushStopping_; })) break;
        lock.unlock();
        recorder_->flushSnapshot(videoURL_, project_);
        lock.lock();
    }
}

void InteractionSession::stopFeeds() {
    {
        std::lock_guard lock(loopMutex_);
        if (!started_feeds_) return;
        started_feeds_ = false;
        stopping_ = flushStopping_ = true;
    }
    loopWake_.notify_all();
    // A periodic write in progress finishes before the final one may begin.
    if (flushThread_.joinable()) flushThread_.join();
    recorder_->beginFinalFlush();
    if (source_) source_->stop();
    if (tickThread_.joinable()) tickThread_.join();
    window_.close();
}

void InteractionSession::cancel() {
    stopFeeds();
}

InteractionSession::Path InteractionSession::finish(double sessionStartSeconds,
                                                    std::optional<double> durationHint,
                                                    bool clockRebaseEnabled) {
    stopFeeds();
    recorder_->beginFinalFlush();
    recorder_->closeOpenHoldIfNeeded();
    ZoomTimelineDocument document = recorder_->snapshot();
    document.bindStorageOrigin(project_);
    if (clockRebaseEnabled && sessionStartSeconds > 0 && sessionStartSeconds <= 86400)
        document = document.rebasingTimelineEvents(sessionStartSeconds);
    double hint = 0;
    if (durationHint && std::isfinite(*durationHint) && *durationHint > 0) {
        hint = *durationHint;
    } else {
        for (const auto& event : document.timeline.events) hint = std::max(hint, event.t);
    }
    document = document.materializingRewindCutsIntoSectionCuts(hint);
    document = document.materializingStepMarksIntoStepTrack(hint);
    if (document.needsSegmentGeneration()) {
        // The user's strength and switches as they stand now; the duration only when the take has one.
        const auto policy = ZoomSegmentGeneratorPolicy::forMotionStyle(
            options_.zoomMotionStyle, ZoomSegmentGeneratorPolicy::isTargetPanEnabled(),
            ZoomSegmentGeneratorPolicy::isAdaptiveScaleEnabled());
        std::optional<double> generationHint;
        if (durationHint && std::isfinite(*durationHint) && *durationHint > 0) generationHint = durationHint;
        if (auto reason = document.generateSegmentsIfNeeded(AutomaticZoomGenerator(), policy, generationHint,
                                                            std::chrono::system_clock::now()))
            logInfo("Coordinator", "Automatic zoom generation skipped at stop ({})", *reason);
        else
            logInfo("Coordinator", "Automatic zooms generated at stop: {} segments",
                    document.segments().size());
    }
    recorder_->adoptFinalizedDocument(document);
    const Path sidecar = ZoomTimelineDocument::sidecarURL(videoURL_);
    RecordingProjectStorage::validateAccess(videoURL_, project_);
    document.write(sidecar);
    return sidecar;
}

}  // namespace doziv
