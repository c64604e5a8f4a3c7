#pragma once
#include "Interaction/ZoomPlacedStepMark.h"
#include "Models/RecordingConfiguration.h"
#include "Utilities/Geometry.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "ZoomTimeline/ZoomCameraEvent.h"
#include "ZoomTimeline/ZoomTimelineDocument.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace doziv {

// The capture-time recorder of one studio-mode recording: stamps interaction events on the recording's
// clock and appends them to the working zoom timeline document, which it hands out as copies for the
// crash-safety sidecar and the final write. One mutex guards the document and every field below it; it
// is taken before the clock's own lock, and file I/O always happens outside it.
class ZoomTimelineRuvozodu {
public:
    using Path = std::filesystem::path;
    // The recording clock in timeline seconds; nothing once the clock's owner is gone, which makes every
    // later event a no-op instead of an event stamped at 0.
    using TimeSource = std::function<std::optional<double>()>;
    // Writes the crash-safety copy; the document's own crash-flush write unless replaced (tests).
    using CrashWriter = std::function<void(const ZoomTimelineDocument&, const Path& sidecarURL)>;

    static constexpr double cursorSampleMinInterval = 0.25;
    static constexpr double overlayCursorSampleMinInterval = 1.0 / 15.0;
    static constexpr double pathSampleMinInterval = 1.0 / 12.0;
    static constexpr double pathSampleMinDistance = 8;
    static constexpr double cameraSampleMinInterval = 1.0 / 12.0;
    static constexpr double maxEventLatencyCorrection = 3;
    static constexpr double keystrokeMergeWindow = 0.05;
    static constexpr std::string_view clockRebaseFlagKey = "enableSidecarClockRebase";
    // Events a crash flush copies per hold of the lock.
    static constexpr size_t crashCopySlice = 16384;

    ZoomTimelineRuvozodu(ZoomCaptureInfo capture, TimeSource timeSource);
    ZoomTimelineRuvozodu(const ZoomTimelineRuvozodu&) = delete;
    ZoomTimelineRuvozodu& operator=(const ZoomTimelineRuvozodu&) = delete;

    // The capture description of a studio-mode recording; nothing for any other recording.
    // `mainDisplayID` stands in for an absent display, `backingScale` is pixels per point when known.
    static std::optional<ZoomCaptureInfo> makeCaptureInfo(const RecordingConfiguration& configuration,
                                                          uint32_t mainDisplayID,
                                                          std::optional<double> backingScale);
    // The stored switch: a Boolean is taken as it is, anything else (or nothing) enables the rebase.
    static bool isClockRebaseEnabled(const std::optional<Json>& storedValue);
    static Point evenPixelAlign(Point point);

    double currentTimelineTime() const;
    std::string recordingId() const;
    bool cursorTraceEnabled() const { return cursorTraceEnabled_.load(); }
    void setCursorTraceEnabled(bool on) { cursorTraceEnabled_.store(on); }
    bool overlayChannelsEnabled() const { return overlayChannelsEnabled_.load(); }
    void setOverlayChannelsEnabled(bool on) { overlayChannelsEnabled_.store(on); }
    void setCrashWriter(CrashWriter writer);

    // Copies and writes.
    ZoomTimelineDocument snapshot();
    std::optional<Path> flushSnapshot(
        const Path& videoURL, const std::optional<RecordingProjectStorage::Reference>& expectedProject);
    Path flush(const Path& videoURL);
    // From here on crash flushes are refused; returns once a crash flush already writing has finished,
    // so the authoritative write that follows cannot be overwritten by an older copy.
    void beginFinalFlush();
    void setSegments(std::vector<ZoomSegment> segments);
    void adoptFinalizedDocument(ZoomTimelineDocument document);
    uint64_t mutationCount() const;
    size_t eventCount() const;

    // Pointer, keyboard and window events.
    std::optional<double> recordClick(Point at, double eventLatency, bool excludeFromGuide = false);
    std::optional<double> recordRightClick(Point at, double eventLatency);
    void recordScroll(Point at);
    std::optional<double> recordDragEnd(Point at, double dragSeconds, double eventLatency);
    void recordHoldStart(Point at);
    void recordHoldEnd(Point at);
    void closeOpenHoldIfNeeded();
    void recordPathSample(Point at);
    bool recordAutoPathSample(Point at);
    void resetAutoPathBaseline();
    void recordCursorSample(Point at, std::optional<ZoomCursorShape> shape, std::optional<bool> visible);
    void noteCursorShapeAvailability(bool available);
    void recordKeystroke(std::optional<std::string> label, bool secure);
    void recordFocusRegion(const Rect& rect);
    void recordFocusObservation(std::optional<Rect> rect, std::optional<ZoomFocusObservation> observation,
                                std::optional<double> atElapsedSeconds);
    void recordMenuRegion(const Rect& rect);
    void recordAppSwitch(std::optional<Rect> rect, std::optional<Rect> activationRect,
                         std::optional<double> atElapsedSeconds);
    void recordPauseStart();
    void recordPauseEnd();

    // Marks, pins and cuts.
    std::optional<ZoomPlacedStepMark> recordStepMark(Point at, double eventLatency,
                                                     std::optional<ZoomStepCaptureContext> context,
                                                     std::optional<double> sourceInteractionTime);
    std::optional<int64_t> undoLastStepMark();
    int64_t pendingStepMarkCount() const;
    std::optional<ZoomPlacedAgentPin> recordAgentPin(Point at, std::optional<ZoomStepCaptureContext> context);
    std::optional<int64_t> undoLastAgentPin();
    int64_t pendingAgentPinCount() const;
    void attachContext(const ZoomStepCaptureContext& context, const ZoomPlacedStepMark& placement);
    void attachContextToStepMarkAt(const ZoomStepCaptureContext& context, double eventTime);
    void attachContextToClickAt(const ZoomStepCaptureContext& context, double eventTime);
    void attachContextToAgentPinAt(const ZoomStepCaptureContext& context, double eventTime);
    bool recordAnnotationMark(const Rect& rect);
    bool recordRetakeMark();
    bool recordRewindCut(double start, double end);
    bool recordRewindCutLasting(double length);
    bool undoLastRewindCut();
    bool hasRewindCuts() const;
    std::vector<std::pair<double, double>> pendingRewindCutSpans() const;
    std::vector<std::pair<double, double>> pendingRewindCutSpansAfterUndo() const;

    // Camera and overlay channels.
    void setCameraTimeline(const Json& style, bool mirrored, std::optional<Rect> initialRect,
                           bool excludedFromCapture, const Json& occlusion);
    void recordCameraGeometry(const Rect& rect);
    void recordCameraHidden(ZoomCameraHiddenReason reason);
    void recordCameraMirrored(bool mirrored);
    void markCameraBurnedIntoMaster();
    void markCaptureIntent(std::string intent);
    void setOverlayStyle(ZoomOverlayStyle style);
    void recordCursorDecorationStyle(const ZoomCursorDecorationStyle& style);
    void recordCursorDecorationClick(Point at, bool right, double eventLatency);
    void markOverlaysExcludedFromCapture();
    void clearOverlaysExcludedFromCapture();
    bool supportsCursorRerender() const;
    void markCursorExcludedFromCapture(const std::function<void(ZoomOverlayStyle&)>& stampingStyle);
    void clearCursorExcludedFromCapture();

private:
    using Event = ZoomTimelineEvent;
    using Type = ZoomTimelineEvent::EventType;
    using Lock = std::unique_lock<std::mutex>;
    using Spans = std::vector<std::pair<double, double>>;

    // All of these expect `mutex_` held.
    std::optional<double> nowLocked() const;  // frozen while paused; nothing once the clock is gone
    std::optional<double> clockLocked() const;
    std::optional<double> eventStampLocked(double latency) const;
    bool gateOpenLocked() const;
    void appendLocked(Event event);
    void changedEventLocked(size_t index);
    void touchLocked(uint64_t steps = 1) { mutationCounter_ += steps; }
    void raiseSchemaLocked(int64_t version);
    std::optional<size_t> lastEventIndexLocked(const std::function<bool(const Event&)>& match) const;
    void mergeContextIntoEventLocked(size_t index, const ZoomStepCaptureContext& context);
    void attachByTime(const ZoomStepCaptureContext& context, double eventTime,
                      const std::function<bool(Type)>& matchesType);
    bool recordRewindCutLocked(double start, double end);
    Spans pendingRewindCutSpansLocked(double horizon, std::optional<size_t> skip = std::nullopt) const;
    void materializePendingCameraRectLocked();
    void appendCameraEventLocked(Json event);
    void syncCameraTrackLocked();
    void recountPendingLocked();
    // Brings crashEvents_ up to date by at most one slice; true when it mirrors the whole list.
    bool mirrorSliceLocked();
    // The document without its events (the mirror holds them), for a crash flush.
    ZoomTimelineDocument crashCopyLocked();

    mutable std::mutex mutex_;
    ZoomTimelineDocument document_;
    TimeSource timeSource_;
    uint64_t mutationCounter_ = 0;
    std::optional<uint64_t> lastCrashFlushedMutationCount_;
    int64_t nextStepMarkOrdinal_ = 0;
    int64_t pendingStepMarks_ = 0;
    int64_t pendingAgentPins_ = 0;
    size_t rewindCutCount_ = 0;
    bool isPaused_ = false;
    double pausedFrozenTime_ = 0;
    double lastPauseEndTime_ = -1;
    bool isHoldOpen_ = false;
    double lastPathSampleTime_ = -std::numeric_limits<double>::infinity();
    std::optional<Point> lastPathSamplePoint_;
    double lastAutoPathSampleTime_ = -std::numeric_limits<double>::infinity();
    std::optional<Point> lastAutoPathSamplePoint_;
    bool autoPathBaselinePending_ = false;
    double lastCursorSampleTime_ = -std::numeric_limits<double>::infinity();
    std::optional<ZoomCursorShape> lastWrittenCursorShape_;
    std::optional<bool> lastCursorVisible_;
    std::optional<ZoomCursorDecorationStyle> lastCursorDecorationStyle_;
    double lastCameraEventTime_ = -std::numeric_limits<double>::infinity();
    std::optional<Rect> lastCameraRect_;
    bool lastCameraVisible_ = true;
    std::optional<Rect> pendingCameraRect_;
    // The camera track lives here while capture runs and reaches the document on every copy, so a
    // bubble move appends one event instead of copying the whole track.
    std::optional<Json> cameraTrack_;
    bool cameraTrackDirty_ = false;
    std::optional<std::optional<ZoomOverlayStyle>> overlayStyleBeforeCursorStamp_;
    // Events from this index on changed since the last crash copy; the ones before it are already in
    // crashEvents_, so a crash flush copies only what is new while the lock is held.
    size_t crashValidPrefix_ = 0;
    std::vector<Event> crashEvents_;
    std::atomic<bool> cursorTraceEnabled_{false};
    std::atomic<bool> overlayChannelsEnabled_{false};

    // Serialises crash flushes with the start of the final one (never taken while `mutex_` is held
    // by the same thread in the other order: flushMutex_ first, then mutex_).
    std::mutex flushMutex_;
    bool finalFlushBegun_ = false;
    CrashWriter crashWriter_;
};

}  // namespace doziv
