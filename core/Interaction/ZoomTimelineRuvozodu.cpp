#include "Interaction/ZoomTimelineRuvozodu.h"

#include "Utilities/Error.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace doziv {

ZoomTimelineRuvozodu::ZoomTimelineRuvozodu(ZoomCaptureInfo capture, TimeSource timeSource)
    : document_(ZoomTimelineDocument::makeForCapture(std::move(capture), std::chrono::system_clock::now())),
      timeSource_(std::move(timeSource)) {
    document_.schemaVersion = std::max(document_.schemaVersion, document_.requiredSchemaVersion());
    crashWriter_ = [](const ZoomTimelineDocument& document, const Path& sidecar) {
        document.writeCrashFlush(sidecar);
    };
}

std::optional<ZoomCaptureInfo> ZoomTimelineRuvozodu::makeCaptureInfo(
    const RecordingConfiguration& configuration, uint32_t mainDisplayID, std::optional<double> backingScale) {
    if (!configuration.studioMode) return std::nullopt;
    using Mode = ZoomCaptureInfo::CaptureMode;
    Mode mode = Mode::display;
    if (configuration.mode == CaptureMode::window)
        mode = Mode::window;
    else if (configuration.sourceRect)
        mode = Mode::region;
    const auto width = std::llabs(configuration.videoWidth);
    const auto height = std::llabs(configuration.videoHeight);
    if (backingScale && !(std::isfinite(*backingScale) && *backingScale > 0)) backingScale.reset();
    return ZoomCaptureInfo::make(
        mode, configuration.displayID.value_or(mainDisplayID), Rect(0, 0, double(width), double(height)),
        configuration.videoWidth, configuration.videoHeight,
        std::string(ZoomCaptureInfo::canonicalCoordinateSpace), backingScale, configuration.includeWatermark);
}

bool ZoomTimelineRuvozodu::isClockRebaseEnabled(const std::optional<Json>& storedValue) {
    if (storedValue && storedValue->is_boolean()) return storedValue->get<bool>();
    return true;
}

Point ZoomTimelineRuvozodu::evenPixelAlign(Point point) {
    return Point{2 * std::floor(point.x / 2), 2 * std::floor(point.y / 2)};
}

// Clock ---------------------------------------------------------------------------------------------

std::optional<double> ZoomTimelineRuvozodu::clockLocked() const {
    if (!timeSource_) return std::nullopt;
    auto value = timeSource_();
    if (value && !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::optional<double> ZoomTimelineRuvozodu::nowLocked() const {
    if (isPaused_) return pausedFrozenTime_;
    return clockLocked();
}

std::optional<double> ZoomTimelineRuvozodu::eventStampLocked(double latency) const {
    const auto base = nowLocked();
    if (!base) return std::nullopt;
    if (!std::isfinite(latency) || latency <= 0) return *base;
    double corrected = *base - std::min(latency, maxEventLatencyCorrection);
    if (lastPauseEndTime_ >= 0 && corrected <= lastPauseEndTime_) corrected = lastPauseEndTime_;
    return std::max(corrected, 0.0);
}

double ZoomTimelineRuvozodu::currentTimelineTime() const {
    Lock lock(mutex_);
    return nowLocked().value_or(0);
}

std::string ZoomTimelineRuvozodu::recordingId() const {
    Lock lock(mutex_);
    return document_.recordingId;
}

uint64_t ZoomTimelineRuvozodu::mutationCount() const {
    Lock lock(mutex_);
    return mutationCounter_;
}

size_t ZoomTimelineRuvozodu::eventCount() const {
    Lock lock(mutex_);
    return document_.timeline.events.size();
}

void ZoomTimelineRuvozodu::setCrashWriter(CrashWriter writer) {
    std::lock_guard guard(flushMutex_);
    crashWriter_ = std::move(writer);
}

// Document bookkeeping -----------------------------------------------------------------------------

bool ZoomTimelineRuvozodu::gateOpenLocked() const {
    return document_.capture.mode != ZoomCaptureInfo::CaptureMode::window;
}

void ZoomTimelineRuvozodu::appendLocked(Event event) {
    switch (event.type) {
        case Type::stepMark:
            ++pendingStepMarks_;
            break;
        case Type::stepMarkUndo:
            pendingStepMarks_ = std::max<int64_t>(pendingStepMarks_ - 1, 0);
            break;
        case Type::agentPin:
            ++pendingAgentPins_;
            break;
        case Type::agentPinRemoved:
            pendingAgentPins_ = std::max<int64_t>(pendingAgentPins_ - 1, 0);
            break;
        case Type::rewindCut:
            ++rewindCutCount_;
            break;
        default:
            break;
    }
    document_.timeline.events.push_back(std::move(event));
    touchLocked();
}

void ZoomTimelineRuvozodu::changedEventLocked(size_t index) {
    crashValidPrefix_ = std::min(crashValidPrefix_, index);
    touchLocked();
}

void ZoomTimelineRuvozodu::raiseSchemaLocked(int64_t version) {
    document_.schemaVersion = std::max(document_.schemaVersion, version);
}

void ZoomTimelineRuvozodu::recountPendingLocked() {
    pendingStepMarks_ = pendingAgentPins_ = 0;
    rewindCutCount_ = 0;
    for (const auto& event : document_.timeline.events) {
        if (event.type == Type::stepMark) ++pendingStepMarks_;
        if (event.type == Type::stepMarkUndo) pendingStepMarks_ = std::max<int64_t>(pendingStepMarks_ - 1, 0);
        if (event.type == Type::agentPin) ++pendingAgentPins_;
        if (event.type == Type::agentPinRemoved)
            pendingAgentPins_ = std::max<int64_t>(pendingAgentPins_ - 1, 0);
        if (event.type == Type::rewindCut) ++rewindCutCount_;
    }
}

std::optional<size_t> ZoomTimelineRuvozodu::lastEventIndexLocked(
    const std::function<bool(const Event&)>& match) const {
    const auto& events = document_.timeline.events;
    for (size_t i = events.size(); i-- > 0;)
        if (match(events[i])) return i;
    return std::nullopt;
}

// Copies, flushes and adoption ---------------------------------------------------------------------

ZoomTimelineDocument ZoomTimelineRuvozodu::snapshot() {
    Lock lock(mutex_);
    materializePendingCameraRectLocked();
    return document_;
}

bool ZoomTimelineRuvozodu::mirrorSliceLocked() {
    const auto& events = document_.timeline.events;
    const size_t keep = std::min({crashValidPrefix_, crashEvents_.size(), events.size()});
    crashEvents_.resize(keep);
    const size_t end = std::min(events.size(), keep + crashCopySlice);
    crashEvents_.insert(crashEvents_.end(), events.begin() + std::ptrdiff_t(keep),
                        events.begin() + std::ptrdiff_t(end));
    crashValidPrefix_ = end;
    return end == events.size();
}

ZoomTimelineDocument ZoomTimelineRuvozodu::crashCopyLocked() {
    auto& events = document_.timeline.events;
    // Copy everything but the event list, which the mirror already holds.
    std::vector<Event> held = std::move(events);
    events.clear();
    ZoomTimelineDocument copy = document_;
    events = std::move(held);
    return copy;
}

std::optional<ZoomTimelineRuvozodu::Path> ZoomTimelineRuvozodu::flushSnapshot(
    const Path& videoURL, const std::optional<RecordingProjectStorage::Reference>& expectedProject) {
    const Path sidecar = ZoomTimelineDocument::sidecarURL(videoURL);
    std::lock_guard flushGuard(flushMutex_);
    if (finalFlushBegun_) {
        logDebug("ZoomTimelineRuvozodu", "Periodic sidecar flush refused: the final flush has begun");
        return std::nullopt;
    }
    ZoomTimelineDocument copy;
    uint64_t mark = 0;
    {
        Lock lock(mutex_);
        if (lastCrashFlushedMutationCount_ && *lastCrashFlushedMutationCount_ == mutationCounter_)
            return sidecar;
        // A long list the mirror lacks (the first flush of a long document) is copied a slice per hold of
        // the lock, so recording never waits for more than one slice; an event changed meanwhile lowers
        // the mirror's valid prefix and is copied again.
        while (!mirrorSliceLocked()) {
            lock.unlock();
            lock.lock();
        }
        materializePendingCameraRectLocked();
        mirrorSliceLocked();
        mark = mutationCounter_;
        copy = crashCopyLocked();
    }
    copy.timeline.events = std::move(crashEvents_);
    try {
        auto expected = expectedProject;
        if (!expected) {
            if (RecordingProjectStorage::projectContaining(videoURL))
                throw RecordingProjectStorage::StorageError(StorageErrorCode::identityChanged);
        }
        RecordingProjectStorage::validateAccess(videoURL, expected);
        copy.bindStorageOrigin(expected);
        crashWriter_(copy, sidecar);
    } catch (const std::exception& error) {
        crashEvents_ = std::move(copy.timeline.events);
        logWarning("ZoomTimelineRuvozodu",
                   "Periodic sidecar flush failed (final flush at stop is authoritative): {}",
                   errorText(error));
        return std::nullopt;
    }
    crashEvents_ = std::move(copy.timeline.events);
    Lock lock(mutex_);
    lastCrashFlushedMutationCount_ = mark;
    return sidecar;
}

void ZoomTimelineRuvozodu::beginFinalFlush() {
    std::lock_guard flushGuard(flushMutex_);
    finalFlushBegun_ = true;
    crashEvents_.clear();
    crashEvents_.shrink_to_fit();
}

ZoomTimelineRuvozodu::Path ZoomTimelineRuvozodu::flush(const Path& videoURL) {
    closeOpenHoldIfNeeded();
    const Path sidecar = ZoomTimelineDocument::sidecarURL(videoURL);
    ZoomTimelineDocument copy = snapshot();
    copy.write(sidecar);
    return sidecar;
}

void ZoomTimelineRuvozodu::setSegments(std::vector<ZoomSegment> segments) {
    Lock lock(mutex_);
    document_.setSegments(std::move(segments));
    touchLocked();
}

void ZoomTimelineRuvozodu::adoptFinalizedDocument(ZoomTimelineDocument document) {
    Lock lock(mutex_);
    document_ = std::move(document);
    touchLocked();
    pendingCameraRect_.reset();
    isHoldOpen_ = false;
    isPaused_ = false;
    crashValidPrefix_ = 0;
    cameraTrack_ = document_.camera();
    cameraTrackDirty_ = false;
    recountPendingLocked();
}

}  // namespace doziv
