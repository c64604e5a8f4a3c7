// The camera bubble's track and the overlay look recorded beside the events.
#include "Interaction/ZoomTimelineRuvozodu.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

using Event = ZoomTimelineEvent;
using Type = ZoomTimelineEvent::EventType;

Json geometryEvent(double t, const Rect& r) {
    return Json{{"t", t},
                {"x", r.origin.x},
                {"y", r.origin.y},
                {"w", std::fabs(r.size.width)},
                {"h", std::fabs(r.size.height)},
                {"isDiscretePlacement", false}};
}

Json hiddenEvent(double t, ZoomCameraHiddenReason reason) {
    return Json{{"t", t},
                {"visible", false},
                {"hiddenReason", std::string(rawValue(reason))},
                {"isDiscretePlacement", false}};
}

}  // namespace

void ZoomTimelineRuvozodu::syncCameraTrackLocked() {
    if (!cameraTrackDirty_) return;
    document_.setCamera(cameraTrack_);
    cameraTrackDirty_ = false;
}

void ZoomTimelineRuvozodu::appendCameraEventLocked(Json event) {
    (*cameraTrack_)["events"].push_back(std::move(event));
    cameraTrackDirty_ = true;
    touchLocked();
}

void ZoomTimelineRuvozodu::materializePendingCameraRectLocked() {
    if (pendingCameraRect_ && cameraTrack_) {
        if (const auto now = nowLocked()) {
            const Rect rect = *pendingCameraRect_;
            appendCameraEventLocked(geometryEvent(*now, rect));
            lastCameraRect_ = rect;
            lastCameraVisible_ = true;
            lastCameraEventTime_ = *now;
            pendingCameraRect_.reset();
        }
    }
    syncCameraTrackLocked();
}

void ZoomTimelineRuvozodu::setCameraTimeline(const Json& style, bool mirrored,
                                             std::optional<Rect> initialRect, bool excludedFromCapture,
                                             const Json& occlusion) {
    Lock lock(mutex_);
    const double t0 = std::max(nowLocked().value_or(0), 0.0);
    Json first;
    if (initialRect) {
        first = geometryEvent(t0, *initialRect);
        lastCameraRect_ = initialRect;
        lastCameraVisible_ = true;
    } else {
        first = hiddenEvent(t0, ZoomCameraHiddenReason::unavailableGeometry);
        lastCameraVisible_ = false;
    }
    lastCameraEventTime_ = t0;
    Json track{{"version", 1},
               {"coordinateSpace", std::string(ZoomCaptureInfo::canonicalCoordinateSpace)},
               {"style", style},
               {"mirrored", mirrored},
               {"events", Json::array({std::move(first)})}};
    if (excludedFromCapture) track["excludedFromCapture"] = true;
    if (occlusion.is_object()) {
        if (const auto it = occlusion.find("layoutFollowsZoom");
            it != occlusion.end() && it->is_boolean() && it->get<bool>())
            track["layoutFollowsZoom"] = true;
        for (const char* key : {"zoomOcclusionMode", "zoomResponse"})
            if (const auto it = occlusion.find(key); it != occlusion.end() && !it->is_null())
                track[key] = *it;
    }
    cameraTrack_ = std::move(track);
    cameraTrackDirty_ = true;
    touchLocked();
}

void ZoomTimelineRuvozodu::recordCameraGeometry(const Rect& rect) {
    Lock lock(mutex_);
    if (!cameraTrack_) return;
    if (lastCameraRect_ && *lastCameraRect_ == rect && lastCameraVisible_) {
        pendingCameraRect_.reset();
        return;
    }
    const auto now = nowLocked();
    if (!now) return;
    if (*now - lastCameraEventTime_ < cameraSampleMinInterval) {
        pendingCameraRect_ = rect;
        return;
    }
    appendCameraEventLocked(geometryEvent(*now, rect));
    lastCameraRect_ = rect;
    lastCameraVisible_ = true;
    lastCameraEventTime_ = *now;
    pendingCameraRect_.reset();
}

void ZoomTimelineRuvozodu::recordCameraHidden(ZoomCameraHiddenReason reason) {
    Lock lock(mutex_);
    if (!cameraTrack_) return;
    if (!lastCameraVisible_) {
        const Json& events = (*cameraTrack_)["events"];
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            const bool hidden = it->contains("visible") && (*it)["visible"] == false;
            const bool positioned =
                it->contains("x") && it->contains("y") && it->contains("w") && it->contains("h");
            if (!hidden && !positioned) continue;
            if (hidden && it->contains("hiddenReason") && (*it)["hiddenReason"] == rawValue(reason)) return;
            break;
        }
    }
    const auto now = nowLocked();
    if (!now) return;
    appendCameraEventLocked(hiddenEvent(*now, reason));
    lastCameraVisible_ = false;
    lastCameraRect_.reset();
    lastCameraEventTime_ = *now;
    pendingCameraRect_.reset();
}

void ZoomTimelineRuvozodu::recordCameraMirrored(bool mirrored) {
    Lock lock(mutex_);
    if (!cameraTrack_) return;
    const auto now = nowLocked();
    if (!now) return;
    appendCameraEventLocked(Json{{"t", *now}, {"mirrored", mirrored}, {"isDiscretePlacement", false}});
}

void ZoomTimelineRuvozodu::markCameraBurnedIntoMaster() {
    Lock lock(mutex_);
    document_.cameraBurnedIntoMaster = true;
    touchLocked();
}

void ZoomTimelineRuvozodu::markCaptureIntent(std::string intent) {
    Lock lock(mutex_);
    document_.captureIntent = std::move(intent);
    touchLocked();
}

void ZoomTimelineRuvozodu::setOverlayStyle(ZoomOverlayStyle style) {
    Lock lock(mutex_);
    if (style.highlightPulsePhaseOrigin)
        style.highlightPulsePhaseOrigin = *style.highlightPulsePhaseOrigin - 3 * nowLocked().value_or(0);
    document_.timeline.overlayStyle = std::move(style);
    touchLocked();
}

void ZoomTimelineRuvozodu::recordCursorDecorationStyle(const ZoomCursorDecorationStyle& style) {
    if (!overlayChannelsEnabled()) return;
    Lock lock(mutex_);
    if (!gateOpenLocked()) return;
    if (lastCursorDecorationStyle_ && *lastCursorDecorationStyle_ == style) return;
    const auto t = nowLocked();
    if (!t) return;
    lastCursorDecorationStyle_ = style;
    Event event = Event::make(*t, Type::cursorStyle);
    ZoomCursorDecorationStyle stamped = style;
    stamped.sourceTime = *t;
    event.cursorStyle = std::move(stamped);
    raiseSchemaLocked(ZoomTimelineDocument::cursorCaptureStateSchemaVersion);
    appendLocked(std::move(event));
    touchLocked();
}

void ZoomTimelineRuvozodu::recordCursorDecorationClick(Point at, bool right, double eventLatency) {
    if (!overlayChannelsEnabled()) return;
    Lock lock(mutex_);
    if (!gateOpenLocked() || isPaused_) return;
    const auto t = eventStampLocked(eventLatency);
    if (!t) return;
    const Point p = evenPixelAlign(at);
    raiseSchemaLocked(ZoomTimelineDocument::cursorCaptureStateSchemaVersion);
    appendLocked(Event::make(*t, right ? Type::cursorRightClick : Type::cursorClick, p.x, p.y));
    touchLocked();
}

void ZoomTimelineRuvozodu::markOverlaysExcludedFromCapture() {
    Lock lock(mutex_);
    document_.overlaysExcludedFromCapture = true;
    touchLocked();
}

void ZoomTimelineRuvozodu::clearOverlaysExcludedFromCapture() {
    Lock lock(mutex_);
    document_.overlaysExcludedFromCapture.reset();
    touchLocked();
}

bool ZoomTimelineRuvozodu::supportsCursorRerender() const {
    Lock lock(mutex_);
    return gateOpenLocked();
}

void ZoomTimelineRuvozodu::markCursorExcludedFromCapture(
    const std::function<void(ZoomOverlayStyle&)>& stampingStyle) {
    Lock lock(mutex_);
    if (!gateOpenLocked()) return;
    document_.timeline.cursorExcludedFromCapture = true;
    touchLocked();
    if (!stampingStyle) return;
    if (!overlayStyleBeforeCursorStamp_) overlayStyleBeforeCursorStamp_ = document_.timeline.overlayStyle;
    ZoomOverlayStyle style = document_.timeline.overlayStyle.value_or(ZoomOverlayStyle{});
    stampingStyle(style);
    document_.timeline.overlayStyle = std::move(style);
    touchLocked();
}

void ZoomTimelineRuvozodu::clearCursorExcludedFromCapture() {
    Lock lock(mutex_);
    document_.timeline.cursorExcludedFromCapture.reset();
    touchLocked();
    if (!overlayStyleBeforeCursorStamp_) return;
    document_.timeline.overlayStyle = *overlayStyleBeforeCursorStamp_;
    overlayStyleBeforeCursorStamp_.reset();
    touchLocked();
}

}  // namespace doziv
