// Typing, scrolling, cursor motion, focused fields, menus and application switches in the event pass.
#include "AutoZoom/ZoomCaptureSpatial.h"
#include "AutoZoom/ZoomFramingScales.h"
#include "AutoZoom/ZoomGenerationPass.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

using Policy = ZoomSegmentGeneratorPolicy;

}  // namespace

bool ZoomGenerationPass::retainsEnough(const Rect& rect, const ZoomTimelineEvent& event) const {
    return ZoomFramingScales::clampRetainedFraction(rect, *event.w, *event.h, capture_) >=
           Policy::framingMinimumRetainedFraction;
}

void ZoomGenerationPass::handleKeystroke(double t) {
    finalizeForInactivityIfNeeded(t);
    scrollRunStart_.reset();
    if (isOpen()) {
        pending_.activityEnd = pending_.lastActivity = t;
        if (switches_.includeTyping) pending_.typingSeen = true;
        if (policy_.fieldFramingEnabled && pendingFocus_ && t - pendingFocus_->t <= 5)
            applyTypingFocus(*pendingFocus_, t);
        return;
    }
    if (typingStreak_) {
        if (t - *typingStreak_ <= std::max(policy_.inactivitySeconds, Policy::typingInactivitySeconds))
            typingStreak_ = t;
        else
            typingStreak_.reset();
    }
    if (!policy_.typingZoomEnabled) return;
    burstKeystrokes_.push_back(t);
    burstKeystrokes_.erase(burstKeystrokes_.begin(),
                           std::find_if(burstKeystrokes_.begin(), burstKeystrokes_.end(), [t](double k) {
                               return !(t - k > Policy::typingBurstWindowSeconds);
                           }));
    if (burstKeystrokes_.size() < static_cast<size_t>(Policy::typingBurstMinimumKeystrokes)) return;
    const double first = burstKeystrokes_.front();
    if (policy_.fieldFramingEnabled && pendingFocus_ && t - pendingFocus_->t <= 5) {
        const FocusRecord focus = *pendingFocus_;
        const double scale = ZoomFramingScales::fieldFramingScale(focus.rect, master_, peakScale_);
        std::optional<double> anchor;
        if (lastClickPoint_) anchor = lastClickPoint_->x;
        const Point center = ZoomFramingScales::fieldFramingCenter(focus.rect, scale, master_, anchor);
        clearPending();
        pending_.openTime = std::max(first, focus.t);
        pending_.zoomCenter = center;
        pending_.startFloor = focus.t;
        pending_.framedScale = scale;
        pending_.framingTarget = "field";
        pending_.targetID = focus.targetID;
        outcome_.protectedBoundaries.push_back(focus.t);
    } else if (lastClickPoint_ && first - lastClickTime_ <= Policy::typingClickAnchorWindowSeconds) {
        const Point center = *lastClickPoint_;
        clearPending();
        pending_.openTime = first;
        pending_.zoomCenter = center;
    } else {
        return;
    }
    pending_.activityEnd = pending_.lastActivity = t;
    pending_.zoomRule = "typing";
    pending_.typingSeen = true;
    pending_.suppressTail = false;
    pending_.followKeyframes.clear();
    burstKeystrokes_.clear();
}

void ZoomGenerationPass::applyTypingFocus(const FocusRecord& focus, double t) {
    if (!isOpen() || !pending_.typingSeen || pointerHeld_ || !pending_.followKeyframes.empty()) return;
    const double scale = ZoomFramingScales::fieldFramingScale(focus.rect, master_, peakScale_);
    std::optional<double> anchor;
    if (lastClickPoint_) anchor = lastClickPoint_->x;
    const Point center = ZoomFramingScales::fieldFramingCenter(focus.rect, scale, master_, anchor);
    if (pending_.framingTarget == "field" && pending_.targetID == focus.targetID &&
        pending_.zoomCenter == center && pending_.framedScale == scale)
        return;
    // The user moved to another field: the zoom so far ends here and a new one frames the field.
    const std::optional<double> lastActivity = pending_.lastActivity;
    pending_.activityEnd = pending_.endCap = t;
    pending_.suppressTail = true;
    finalizeHold(false);
    clearPending();
    pending_.openTime = t;
    pending_.startFloor = t;
    pending_.activityEnd = t;
    pending_.zoomCenter = center;
    pending_.framedScale = scale;
    pending_.framingTarget = "field";
    pending_.targetID = focus.targetID;
    pending_.zoomRule = "typing";
    pending_.typingSeen = true;
    pending_.lastActivity = lastActivity.value_or(t);
    outcome_.protectedBoundaries.push_back(t);
}

void ZoomGenerationPass::handleScroll(double t) {
    burstKeystrokes_.clear();
    finalizeForInactivityIfNeeded(t);
    if (!isOpen()) {
        scrollRunStart_.reset();
    } else if (!pending_.followKeyframes.empty() || pointerHeld_) {
        pending_.activityEnd = pending_.lastActivity = t;
        if (pointerHeld_) pointerHeldAtLastEvent_ = true;
    } else {
        if (!noScrollYet_ && t - lastScrollTime_ > Policy::scrollRunGapBreakSeconds)
            scrollRunStart_ = t;
        else if (!scrollRunStart_)
            scrollRunStart_ = t;
        const double runStart = *scrollRunStart_;
        if (t - runStart > Policy::sustainedScrollSeconds) {
            // Reading down a page is no target: a zoom the scrolling began with goes, a longer one ends.
            const double openTime = *pending_.openTime;
            if (runStart - openTime < 0.4) {
                discardPending();
            } else {
                pending_.activityEnd = std::max(runStart, openTime);
                pending_.suppressTail = true;
                finalizeHold(false);
            }
        } else {
            pending_.activityEnd = pending_.lastActivity = t;
            pending_.typingSeen = false;
        }
    }
    lastScrollTime_ = t;
    noScrollYet_ = false;
}

void ZoomGenerationPass::handleCursorMotion(double t) {
    if (pointerHeld_) {
        if (isOpen()) pointerHeldAtLastEvent_ = true;
        return;
    }
    if (!isOpen() || !pending_.lastActivity) return;
    const double lastActivity = *pending_.lastActivity;
    double base;
    if (pending_.lastMotionExtension == lastActivity) {
        if (!pending_.motionExtensionBase) return;
        base = *pending_.motionExtensionBase;
    } else {
        base = lastActivity;
        pending_.motionExtensionBase = lastActivity;
    }
    const double inactivity = effectiveInactivitySeconds();
    if (t - lastActivity <= inactivity && t - base <= inactivity + Policy::cursorMotionExtensionCap)
        pending_.activityEnd = pending_.lastActivity = pending_.lastMotionExtension = t;
}

void ZoomGenerationPass::handleFocusRegion(const ZoomTimelineEvent& event) {
    const double t = event.t;
    if (!std::isfinite(t)) return;
    finalizeForInactivityIfNeeded(t);
    if (event.focusObservation && event.focusObservation->isInvalidated) {
        // The field lost focus: its zoom ends now.
        if (!outcome_.segments.empty()) {
            auto& last = outcome_.segments.back();
            if (!last.isFollowPath() && last.framingTarget == "field" && last.start < t && t < last.end)
                last.end = t;
        }
        const bool typingOrField = isOpen() && (pending_.typingSeen || pending_.zoomRule == "typing" ||
                                                pending_.framingTarget == "field");
        if (!(!typingOrField && !pendingFocus_ && !focusDropped_)) outcome_.protectedBoundaries.push_back(t);
        if (typingOrField && pending_.followKeyframes.empty() && !pointerHeld_ &&
            (pending_.typingSeen || pending_.framingTarget == "field")) {
            const std::optional<double> pointed = lastPointedActivity();
            pending_.activityEnd = pending_.endCap = t;
            pending_.suppressTail = true;
            finalizeHold(false);
            typingStreak_ = pointed;
        }
        pendingFocus_.reset();
        focusDropped_ = false;
        return;
    }
    const auto rect = eventRect(event);
    if (!rect || !retainsEnough(*rect, event)) return;
    std::optional<std::string> targetID;
    if (event.focusObservation) targetID = event.focusObservation->targetID;
    pendingFocus_ = FocusRecord{t, *rect, targetID};
    focusDropped_ = false;
    if (isOpen()) {
        applyTypingFocus(*pendingFocus_, t);
    } else if (typingStreak_ && t - *typingStreak_ <= std::max(policy_.inactivitySeconds, 2.0)) {
        // Typing that went on after the last field zoom ended continues in this field.
        const double scale = ZoomFramingScales::fieldFramingScale(*rect, master_, peakScale_);
        const Point center = ZoomFramingScales::fieldFramingCenter(*rect, scale, master_, std::nullopt);
        const double streak = *typingStreak_;
        clearPending();
        pending_.openTime = pending_.startFloor = pending_.activityEnd = t;
        pending_.zoomCenter = center;
        pending_.framedScale = scale;
        pending_.framingTarget = "field";
        pending_.targetID = targetID;
        pending_.zoomRule = "typing";
        pending_.lastActivity = streak;
        pending_.typingSeen = true;
        outcome_.protectedBoundaries.push_back(t);
    }
    typingStreak_.reset();
}

void ZoomGenerationPass::handleMenuRegion(const ZoomTimelineEvent& event) {
    const double t = event.t;
    if (!rightClickMark_ || !(t - *rightClickMark_ <= Policy::menuRegionWindowSeconds)) return;
    if (!isOpen() || pending_.typingSeen) return;
    const auto rect = eventRect(event);
    if (!rect || !retainsEnough(*rect, event)) return;
    Rect framed = *rect;
    if (lastClickPoint_) framed = framed.unionWith(Rect(lastClickPoint_->x, lastClickPoint_->y, 0, 0));
    pending_.zoomCenter = Point{framed.midX(), framed.midY()};
    pending_.framedScale = ZoomFramingScales::menuFramingScale(framed, master_, peakScale_);
    pending_.framingTarget = "menu";
    pending_.activityEnd = pending_.lastActivity = t;
    scrollRunStart_.reset();
    rightClickMark_.reset();
}

void ZoomGenerationPass::handleAppSwitch(const ZoomTimelineEvent& event) {
    if (capture_.mode == ZoomCaptureInfo::CaptureMode::window) return;
    if (isOpen() && !pending_.followKeyframes.empty()) return;
    if (pointerHeld_) return;
    const double t = event.t;
    finalizeForInactivityIfNeeded(t);
    const double masterArea = master_.width() * master_.height();
    std::optional<Rect> window = eventRect(event);
    if (window && !(window->width() * window->height() >= Policy::appSwitchMinimumAreaFraction * masterArea))
        window.reset();
    const bool zoomTarget =
        window && policy_.appSwitchZoomEnabled &&
        window->width() * window->height() < Policy::appSwitchFullscreenAreaFraction * masterArea;
    const double sinceClick = t - lastClickTime_;
    const double retarget = Policy::appSwitchClickRetargetSeconds;

    std::optional<Rect> tested;
    if (event.appSwitchActivationRect) {
        const auto& r = *event.appSwitchActivationRect;
        if (std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
            r.width > 0 && r.height > 0) {
            const Rect converted = ZoomCaptureSpatial::canonicalRect(r.x, r.y, r.width, r.height, capture_);
            if (converted.size.width > 0 && converted.size.height > 0) tested = converted;
        }
    } else {
        tested = window;
    }
    rightClickMark_.reset();
    if (sinceClick <= retarget && lastClickPoint_ && tested &&
        tested->insetBy(-1, -1).contains(*lastClickPoint_)) {
        // The click itself brought the window forward: the click's zoom stays.
        pendingFocus_.reset();
        burstKeystrokes_.clear();
        scrollRunStart_.reset();
        pending_.typingSeen = false;
        return;
    }
    lastClickPoint_.reset();
    pendingFocus_.reset();
    burstKeystrokes_.clear();
    scrollRunStart_.reset();
    pending_.typingSeen = false;
    focusDropped_ = false;
    const bool freshZoom = isOpen() && t - *pending_.openTime <= retarget;
    if (!zoomTarget) {
        if (!isOpen()) return;
        if (sinceClick <= retarget && freshZoom)
            discardPending();
        else
            closeAtWithoutTail(t);
        return;
    }
    const Point center{window->midX(), window->midY()};
    const double scale = ZoomFramingScales::windowFramingScale(*window, master_, peakScale_);
    if (sinceClick <= retarget && freshZoom) {
        pending_.zoomCenter = center;
        pending_.framedScale = scale;
        pending_.framingTarget = "window";
        pending_.activityEnd = pending_.lastActivity = t;
        return;
    }
    if (isOpen()) closeAtWithoutTail(t);
    clearPending();
    pending_.openTime = pending_.activityEnd = pending_.lastActivity = t;
    pending_.zoomCenter = center;
    pending_.framedScale = scale;
    pending_.framingTarget = "window";
    pending_.zoomRule = "appSwitch";
    pending_.suppressTail = false;
}

}  // namespace doziv
