#include "AutoZoom/ZoomGenerationPass.h"

#include "AutoZoom/ZoomCaptureSpatial.h"
#include "AutoZoom/ZoomCropEvaluator.h"
#include "AutoZoom/ZoomCursorPaths.h"
#include "AutoZoom/ZoomOverZoomGuards.h"
#include "Utilities/Json.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace doziv {

namespace {

using EventType = ZoomTimelineEvent::EventType;
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

}  // namespace

ZoomGenerationSwitches ZoomGenerationSwitches::resolve(const ZoomSegmentGeneratorPolicy& policy) {
    ZoomGenerationSwitches switches;
    switches.pacing = policy.resolvedPacing();
    switches.overZoomGuards = policy.resolvedOverZoomGuards();
    switches.autoCursorPath = policy.resolvedAutoCursorPath();
    switches.cursorMotionExtension = switches.autoCursorPath && policy.resolvedCursorMotionExtendsHolds();
    switches.includeTyping = policy.typingZoomEnabled || policy.typingHoldExtensionEnabled;
    return switches;
}

ZoomGenerationPass::ZoomGenerationPass(const std::vector<const ZoomTimelineEvent*>& events,
                                       const ZoomCaptureInfo& capture,
                                       const ZoomSegmentGeneratorPolicy& policy,
                                       const ZoomGenerationSwitches& switches, double peakScale,
                                       std::optional<double> durationHint)
    : events_(events),
      capture_(capture),
      policy_(policy),
      switches_(switches),
      peakScale_(peakScale),
      durationHint_(durationHint),
      master_(ZoomCaptureSpatial::outputRect(capture)),
      motion_(rawValue(policy.motion)),
      lastClickTime_(kMinusInfinity) {}

std::optional<ZoomCursorShape> ZoomGenerationPass::latestShape(const std::vector<ShapeSample>& shapes,
                                                               double t) {
    auto after = std::upper_bound(shapes.begin(), shapes.end(), t,
                                  [](double time, const ShapeSample& sample) { return time < sample.t; });
    if (after == shapes.begin()) return std::nullopt;
    return std::prev(after)->shape;
}

double ZoomGenerationPass::dwellPreRollSeconds(const std::vector<ShapeSample>& shapes,
                                               const std::vector<DwellSample>& samples, double t, Point p) {
    if (samples.empty()) return 0;
    if (!shapes.empty() && latestShape(shapes, t) != ZoomCursorShape::pointingHand) return 0;
    // Newest sample at or before t, then backwards until the pointer was elsewhere or too long ago.
    auto after = std::upper_bound(samples.begin(), samples.end(), t,
                                  [](double time, const DwellSample& sample) { return time < sample.t; });
    std::optional<double> dwellStart;
    for (auto it = after; it != samples.begin();) {
        --it;
        if (it->t < t - 1.1 || std::hypot(it->point.x - p.x, it->point.y - p.y) >
                                   ZoomSegmentGeneratorPolicy::dwellMaxTravelPixels)
            break;
        dwellStart = it->t;
    }
    if (!dwellStart || t - *dwellStart < ZoomSegmentGeneratorPolicy::dwellMinimumSeconds) return 0;
    return std::min(t - *dwellStart, ZoomSegmentGeneratorPolicy::dwellMaxPreRollSeconds);
}

void ZoomGenerationPass::prepare() {
    const bool wantShapes = policy_.dragZoomEnabled || policy_.dwellPreRollEnabled;
    std::optional<double> openPause;
    for (const ZoomTimelineEvent* pointer : events_) {
        const ZoomTimelineEvent& event = *pointer;
        // The look-up lists are searched by time; an event without a comparable time has no place in them.
        if (std::isnan(event.t)) {
            if (event.type == EventType::pauseEnd) ++pendingPauseEnds_;
            continue;
        }
        switch (event.type) {
            case EventType::cursorSample:
                if (wantShapes && event.shape) cursorShapes_.push_back({event.t, *event.shape});
                if (policy_.dwellPreRollEnabled && event.x && event.y)
                    dwellSamples_.push_back(
                        {event.t, ZoomCaptureSpatial::canonicalPoint(*event.x, *event.y, capture_)});
                break;
            case EventType::pauseStart:
                if (!openPause) openPause = event.t;
                break;
            case EventType::pauseEnd:
                ++pendingPauseEnds_;
                if (openPause) {
                    pauseSpans_.push_back({*openPause, event.t});
                    openPause.reset();
                }
                break;
            default:
                break;
        }
    }
    if (switches_.overZoomGuards) {
        churnIndices_ = ZoomOverZoomGuards::churnClickIndices(events_, capture_, master_, policy_);
        emptyTargetTimes_ = ZoomOverZoomGuards::emptyTargetClickTimes(events_, capture_);
    }
}

ZoomGenerationPassOutcome ZoomGenerationPass::run() {
    prepare();
    for (size_t i = 0; i < events_.size(); ++i) handle(i, *events_[i]);
    finishLastZoom();
    return std::move(outcome_);
}

bool ZoomGenerationPass::skippedByPause() {
    if (!paused_) return false;
    if (pendingPauseEnds_ > 0) return true;
    // A pause that never ends does not hide the rest of the recording.
    paused_ = false;
    return false;
}

void ZoomGenerationPass::handle(size_t index, const ZoomTimelineEvent& event) {
    // A time that is no finite number cannot be placed on the timeline; taken in, it would carry the open
    // zoom's activity with it and lose the zoom.
    if (!std::isfinite(event.t)) return;
    switch (event.type) {
        case EventType::click:
            if (!skippedByPause()) handleClick(index, event);
            return;
        case EventType::rightClick:
            if (policy_.rightClickZoomEnabled && !skippedByPause()) handleRightClick(index, event);
            return;
        case EventType::dragEnd:
            if (policy_.dragZoomEnabled && !skippedByPause()) handleDragEnd(index, event);
            return;
        case EventType::keystroke:
            if (!skippedByPause()) handleKeystroke(event.t);
            return;
        case EventType::scroll:
            typingStreak_.reset();
            if (policy_.scrollSuppressionEnabled && !skippedByPause()) handleScroll(event.t);
            return;
        case EventType::holdStart:
            typingStreak_.reset();
            if (!skippedByPause()) handleHoldStart(event);
            return;
        case EventType::pathSample:
            if (!skippedByPause()) handlePathSample(event);
            return;
        case EventType::holdEnd:
            pointerHeld_ = false;
            if (!skippedByPause()) handleHoldEnd(event);
            return;
        case EventType::autoPathSample:
            if (switches_.cursorMotionExtension && !skippedByPause()) handleCursorMotion(event.t);
            return;
        case EventType::focusRegion:
            if (policy_.fieldFramingEnabled && !skippedByPause()) handleFocusRegion(event);
            return;
        case EventType::menuRegion:
            if (policy_.fieldFramingEnabled && policy_.rightClickZoomEnabled && !skippedByPause())
                handleMenuRegion(event);
            return;
        case EventType::appSwitch:
            typingStreak_.reset();
            if ((policy_.appSwitchZoomEnabled || policy_.appSwitchZoomOutEnabled) && !skippedByPause())
                handleAppSwitch(event);
            return;
        case EventType::pauseStart:
            handlePauseStart();
            return;
        case EventType::pauseEnd:
            paused_ = false;
            pendingPauseEnds_ = std::max<int64_t>(0, pendingPauseEnds_ - 1);
            return;
        default:
            return;
    }
}

double ZoomGenerationPass::effectiveInactivitySeconds() const {
    if (switches_.includeTyping && pending_.typingSeen)
        return std::max(policy_.inactivitySeconds, ZoomSegmentGeneratorPolicy::typingInactivitySeconds);
    return policy_.inactivitySeconds;
}

std::optional<double> ZoomGenerationPass::lastPointedActivity() const {
    if (pending_.lastMotionExtension && pending_.lastActivity &&
        *pending_.lastMotionExtension == *pending_.lastActivity && pending_.motionExtensionBase &&
        *pending_.motionExtensionBase < *pending_.lastActivity)
        return pending_.motionExtensionBase;
    return pending_.lastActivity;
}

Point ZoomGenerationPass::eventPoint(const ZoomTimelineEvent& event) const {
    if (!event.x || !event.y) return {master_.midX(), master_.midY()};
    return ZoomCaptureSpatial::canonicalPoint(*event.x, *event.y, capture_);
}

std::optional<Rect> ZoomGenerationPass::eventRect(const ZoomTimelineEvent& event) const {
    if (!event.x || !event.y || !event.w || !event.h) return std::nullopt;
    if (!std::isfinite(*event.x) || !std::isfinite(*event.y) || !std::isfinite(*event.w) ||
        !std::isfinite(*event.h) || !(*event.w > 0) || !(*event.h > 0))
        return std::nullopt;
    const Rect rect = ZoomCaptureSpatial::canonicalRect(*event.x, *event.y, *event.w, *event.h, capture_);
    if (!(rect.size.width > 0 && rect.size.height > 0)) return std::nullopt;
    return rect;
}

Rect ZoomGenerationPass::cropAt(Point center, double scale) const {
    return ZoomCropEvaluator::cropRect(center, scale, master_);
}

Point ZoomGenerationPass::clampToMaster(Point point) const {
    return {std::min(std::max(point.x, master_.minX()), master_.maxX()),
            std::min(std::max(point.y, master_.minY()), master_.maxY())};
}

void ZoomGenerationPass::handleClick(size_t index, const ZoomTimelineEvent& event) {
    const double t = event.t;
    if (t - lastClickTime_ < policy_.clickDebounceSeconds) return;
    if (churnIndices_.count(index)) {
        ++outcome_.churnSuppressed;
    } else {
        finalizeForInactivityIfNeeded(t);
        handleClickClass(eventPoint(event), t, "click", !emptyTargetTimes_.count(t));
    }
    rightClickMark_.reset();
    lastClickTime_ = t;
}

void ZoomGenerationPass::handleRightClick(size_t index, const ZoomTimelineEvent& event) {
    const double t = event.t;
    if (t - lastClickTime_ < policy_.clickDebounceSeconds) return;
    lastClickTime_ = t;
    if (churnIndices_.count(index)) {
        ++outcome_.churnSuppressed;
        return;
    }
    finalizeForInactivityIfNeeded(t);
    handleClickClass(eventPoint(event), t, "rightClick", true);
    rightClickMark_ = t;
}

void ZoomGenerationPass::handleDragEnd(size_t index, const ZoomTimelineEvent& event) {
    const double t = event.t;
    const auto shape = latestShape(cursorShapes_, t);
    rightClickMark_.reset();
    if (shape == ZoomCursorShape::resizeLeftRight || shape == ZoomCursorShape::resizeUpDown) {
        // Resizing a window or a pane is no target to zoom on: the zoom the press opened goes too.
        pointerHeldAtLastEvent_ = pointerHeld_;
        const double dragStart = event.start.value_or(t);
        if (!pointerHeld_ && isOpen() && *pending_.openTime >= dragStart - 0.25) discardPending();
        return;
    }
    if (churnIndices_.count(index)) {
        ++outcome_.churnSuppressed;
        return;
    }
    finalizeForInactivityIfNeeded(t);
    handleClickClass(eventPoint(event), t, "drag", true);
}

void ZoomGenerationPass::handleHoldStart(const ZoomTimelineEvent& event) {
    const double t = event.t;
    finalizeForInactivityIfNeeded(t);
    finalizeHold(false);
    const Point p = eventPoint(event);
    clearPending();
    pending_.openTime = t;
    pending_.zoomCenter = p;
    pending_.zoomRule = "hold";
    pending_.activityEnd = pending_.lastActivity = t;
    pending_.suppressTail = false;
    const Point clamped = clampToMaster(p);
    pending_.followKeyframes = {ZoomPathKeyframe{t, clamped.x, clamped.y}};
    pointerHeld_ = true;
    pointerHeldAtLastEvent_ = true;
}

void ZoomGenerationPass::handlePathSample(const ZoomTimelineEvent& event) {
    if (!isOpen() || !event.x || !event.y) return;
    const Point p = clampToMaster(ZoomCaptureSpatial::canonicalPoint(*event.x, *event.y, capture_));
    pending_.followKeyframes.push_back({event.t, p.x, p.y});
    pending_.activityEnd = pending_.lastActivity = event.t;
}

void ZoomGenerationPass::handleHoldEnd(const ZoomTimelineEvent& event) {
    if (!isOpen()) return;
    if (event.x && event.y) pending_.zoomCenter = eventPoint(event);
    pending_.activityEnd = pending_.lastActivity = event.t;
    pending_.suppressTail = true;
    finalizeHold(false);
}

void ZoomGenerationPass::handlePauseStart() {
    typingStreak_.reset();
    paused_ = true;
    finalizeHold(false);
    pointerHeld_ = false;
    lastClickPoint_.reset();
    pendingFocus_.reset();
    scrollRunStart_.reset();
    focusDropped_ = false;
    burstKeystrokes_.clear();
    pending_.typingSeen = false;
    rightClickMark_.reset();
    lastClickTime_ = kMinusInfinity;
    lastScrollTime_ = 0;
    noScrollYet_ = true;
    pointerHeldAtLastEvent_ = false;
}

void ZoomGenerationPass::handleClickClass(Point p, double t, const char* rule, bool seeds) {
    typingStreak_.reset();
    lastClickPoint_ = p;
    pending_.typingSeen = false;
    scrollRunStart_.reset();
    burstKeystrokes_.clear();
    if (pendingFocus_ && !pendingFocus_->rect.contains(p)) {
        pendingFocus_.reset();
        focusDropped_ = true;
    }
    if (isOpen()) {
        const Rect view = cropAt(*pending_.zoomCenter, pending_.framedScale.value_or(peakScale_));
        const Rect comfort = view.insetBy(clickExtensionComfortInsetFraction * view.width(),
                                          clickExtensionComfortInsetFraction * view.height());
        if (!comfort.isNull() && comfort.contains(p)) {
            pending_.activityEnd = pending_.lastActivity = t;
            if (pending_.zoomRule == "click") pending_.zoomRule = "clickExtended";
            return;
        }
        if (!seeds) {
            ++outcome_.emptyTargetSuppressed;
            return;
        }
        if (pointerHeld_) pending_.activityEnd = t;
        finalizeHold(false);
    } else if (!seeds) {
        ++outcome_.emptyTargetSuppressed;
        return;
    }
    if (!pending_.openTime) {
        clearPending();
        pending_.openTime = t;
        pending_.zoomCenter = p;
        pending_.zoomRule = rule;
        pending_.preRollSeconds =
            policy_.dwellPreRollEnabled ? dwellPreRollSeconds(cursorShapes_, dwellSamples_, t, p) : 0;
    } else {
        pending_.zoomCenter = p;
    }
    pending_.activityEnd = pending_.lastActivity = t;
}

void ZoomGenerationPass::finalizeForInactivityIfNeeded(double before) {
    if (!isOpen() || !pending_.lastActivity || pointerHeld_) return;
    if (before - *pending_.lastActivity > effectiveInactivitySeconds()) {
        pending_.activityEnd = pending_.lastActivity;
        finalizeHold(true);
    }
}

void ZoomGenerationPass::clearPending() {
    pending_ = PendingZoom{};
}

void ZoomGenerationPass::discardPending() {
    clearPending();
    scrollRunStart_.reset();
}

void ZoomGenerationPass::closeAtWithoutTail(double t) {
    pending_.activityEnd = t;
    pending_.suppressTail = true;
    finalizeHold(false);
}

void ZoomGenerationPass::finalizeHold(bool useInactivityTail) {
    if (!pending_.openTime || !pending_.activityEnd || !pending_.zoomCenter) return;
    const double openTime = *pending_.openTime;
    if (durationHint_ && openTime >= *durationHint_) {
        discardPending();
        return;
    }
    const double inactivity = effectiveInactivitySeconds();
    const bool tail = useInactivityTail && pending_.lastActivity && !pending_.suppressTail;
    const double baseEnd = tail ? *pending_.lastActivity + inactivity : *pending_.activityEnd;

    double start = std::max(openTime - rampInDuration(policy_.motion) - pending_.preRollSeconds, 0.0);
    if (pending_.startFloor) start = std::max(start, *pending_.startFloor);
    // The latest pause that ended by the time the zoom opened.
    auto spanAfterOpen = std::upper_bound(pauseSpans_.begin(), pauseSpans_.end(), openTime + 0.0001,
                                          [](double time, const PauseSpan& span) { return time < span.end; });
    if (spanAfterOpen != pauseSpans_.begin()) start = std::max(start, std::prev(spanAfterOpen)->end);

    double end = baseEnd + policy_.zoomOutDuration;
    if (pending_.endCap) end = std::min(end, *pending_.endCap);
    // The first pause that starts after the zoom's activity.
    auto nextPause = std::lower_bound(pauseSpans_.begin(), pauseSpans_.end(), baseEnd - 0.0001,
                                      [](const PauseSpan& span, double time) { return span.start < time; });
    if (nextPause != pauseSpans_.end()) end = std::min(end, nextPause->start);

    if (!(start < end)) {
        pending_.followKeyframes.clear();
        return;
    }
    ZoomSegment segment;
    segment.id = makeUuidString();
    segment.start = start;
    segment.end = end;
    const Point center = clampToMaster(*pending_.zoomCenter);
    segment.center = {center.x, center.y};
    segment.source = ZoomSegment::Source::automatic;
    segment.otherFields["motion"] = motion_;
    segment.otherFields["rule"] = pending_.zoomRule;
    if (ZoomCursorPaths::isFollowWorthyPath(pending_.followKeyframes)) {
        auto keyframes = pending_.followKeyframes;
        std::stable_sort(keyframes.begin(), keyframes.end(),
                         [](const ZoomPathKeyframe& a, const ZoomPathKeyframe& b) { return a.t < b.t; });
        const Point last = clampToMaster({keyframes.back().x, keyframes.back().y});
        segment.center = {last.x, last.y};
        segment.trackingMode = ZoomTrackingMode::follow;
        segment.centerKeyframes = std::move(keyframes);
        segment.scale = peakScale_;
    } else {
        segment.scale = pending_.framedScale.value_or(peakScale_);
        if (pending_.framedScale) segment.framingTarget = pending_.framingTarget;
    }
    const std::optional<double> pointed = lastPointedActivity();
    if (pending_.lastActivity && pointed && *pending_.lastActivity > *pointed)
        outcome_.motionDwell[segment.id] = *pending_.lastActivity - *pointed;
    if (useInactivityTail && !pending_.suppressTail && pointed)
        outcome_.lastHoldTail = std::make_pair(*pointed, inactivity);
    else
        outcome_.lastHoldTail.reset();
    outcome_.segments.push_back(std::move(segment));
    discardPending();
}

void ZoomGenerationPass::finishLastZoom() {
    if (!isOpen()) return;
    if (pointerHeldAtLastEvent_ && durationHint_ && *pending_.openTime < *durationHint_) {
        pending_.activityEnd = std::max(*durationHint_, pending_.activityEnd.value_or(*pending_.openTime));
        pending_.suppressTail = true;
    }
    finalizeHold(true);
}

}  // namespace doziv
