#pragma once
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomCaptureInfo.h"
#include "ZoomTimeline/ZoomSegment.h"
#include "ZoomTimeline/ZoomSegmentGenerator.h"
#include "ZoomTimeline/ZoomTimelineEvent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace doziv {

// The switches of one generation, each resolved once from the policy (an absent override from its user
// default) before the pass starts.
struct ZoomGenerationSwitches {
    bool pacing = false;
    bool overZoomGuards = false;
    bool autoCursorPath = false;
    bool cursorMotionExtension = false;  // automatic cursor paths and cursor motion extending holds
    bool includeTyping = false;          // typing zooms or typing hold extension

    static ZoomGenerationSwitches resolve(const ZoomSegmentGeneratorPolicy& policy);
};

// What the event pass leaves for the finishing steps.
struct ZoomGenerationPassOutcome {
    std::vector<ZoomSegment> segments;  // in emission order
    std::unordered_map<std::string, double> motionDwell;
    std::vector<double> protectedBoundaries;
    std::optional<std::pair<double, double>> lastHoldTail;  // (last pointed activity, inactivity)
    int64_t churnSuppressed = 0;
    int64_t emptyTargetSuppressed = 0;
};

// One pass over the ordered interaction events that opens, extends and closes at most one pending zoom at
// a time and emits a segment for each zoom it closes. Clicks, drags, holds and pauses are handled in
// ZoomGenerationPass.cpp; typing, scrolling, cursor motion, fields, menus and application switches in
// ZoomGenerationPass+Interactions.cpp.
class ZoomGenerationPass {
public:
    // `events` must be in generation order and outlive the pass.
    ZoomGenerationPass(const std::vector<const ZoomTimelineEvent*>& events, const ZoomCaptureInfo& capture,
                       const ZoomSegmentGeneratorPolicy& policy, const ZoomGenerationSwitches& switches,
                       double peakScale, std::optional<double> durationHint);

    // Runs the pass and closes the zoom still open at the end.
    ZoomGenerationPassOutcome run();

    static constexpr double clickExtensionComfortInsetFraction = 0.15;

    // Cursor shape and dwell look-ups by binary search over time-ordered lists; public so their answers
    // can be checked against a plain scan.
    struct ShapeSample {
        double t;
        ZoomCursorShape shape;
    };
    struct DwellSample {
        double t;
        Point point;
    };
    static std::optional<ZoomCursorShape> latestShape(const std::vector<ShapeSample>& shapes, double t);
    // Seconds of dwell before `t` near `p` taken off the zoom's start (0 when none).
    static double dwellPreRollSeconds(const std::vector<ShapeSample>& shapes,
                                      const std::vector<DwellSample>& samples, double t, Point p);

private:
    struct PendingZoom {
        std::optional<double> openTime;
        std::optional<double> activityEnd;
        std::optional<Point> zoomCenter;
        std::optional<double> lastActivity;
        bool suppressTail = false;
        std::string zoomRule;
        std::vector<ZoomPathKeyframe> followKeyframes;
        std::optional<double> framedScale;
        std::optional<std::string> framingTarget;
        std::optional<std::string> targetID;
        double preRollSeconds = 0;
        std::optional<double> startFloor;
        std::optional<double> endCap;
        bool typingSeen = false;
        std::optional<double> motionExtensionBase;
        std::optional<double> lastMotionExtension;
    };
    struct FocusRecord {
        double t;
        Rect rect;
        std::optional<std::string> targetID;
    };
    struct PauseSpan {
        double start;
        double end;
    };

    void prepare();
    void handle(size_t index, const ZoomTimelineEvent& event);
    bool skippedByPause();
    bool isOpen() const { return pending_.openTime && pending_.zoomCenter; }
    double effectiveInactivitySeconds() const;
    std::optional<double> lastPointedActivity() const;
    Point eventPoint(const ZoomTimelineEvent& event) const;
    std::optional<Rect> eventRect(const ZoomTimelineEvent& event) const;
    bool retainsEnough(const Rect& rect, const ZoomTimelineEvent& event) const;
    Rect cropAt(Point center, double scale) const;
    Point clampToMaster(Point point) const;

    void handleClick(size_t index, const ZoomTimelineEvent& event);
    void handleRightClick(size_t index, const ZoomTimelineEvent& event);
    void handleDragEnd(size_t index, const ZoomTimelineEvent& event);
    void handleHoldStart(const ZoomTimelineEvent& event);
    void handlePathSample(const ZoomTimelineEvent& event);
    void handleHoldEnd(const ZoomTimelineEvent& event);
    void handlePauseStart();
    void handleClickClass(Point p, double t, const char* rule, bool seeds);
    void finalizeForInactivityIfNeeded(double before);
    void finalizeHold(bool useInactivityTail);
    void discardPending();
    void clearPending();
    void closeAtWithoutTail(double t);
    void finishLastZoom();

    // ZoomGenerationPass+Interactions.cpp
    void handleKeystroke(double t);
    void applyTypingFocus(const FocusRecord& focus, double t);
    void handleScroll(double t);
    void handleCursorMotion(double t);
    void handleFocusRegion(const ZoomTimelineEvent& event);
    void handleMenuRegion(const ZoomTimelineEvent& event);
    void handleAppSwitch(const ZoomTimelineEvent& event);

    const std::vector<const ZoomTimelineEvent*>& events_;
    const ZoomCaptureInfo& capture_;
    const ZoomSegmentGeneratorPolicy& policy_;
    ZoomGenerationSwitches switches_;
    double peakScale_;
    std::optional<double> durationHint_;
    Rect master_;
    std::string motion_;

    std::vector<ShapeSample> cursorShapes_;
    std::vector<DwellSample> dwellSamples_;
    std::vector<PauseSpan> pauseSpans_;
    int64_t pendingPauseEnds_ = 0;
    std::unordered_set<size_t> churnIndices_;
    std::unordered_set<double> emptyTargetTimes_;

    double lastClickTime_;
    std::optional<Point> lastClickPoint_;
    std::optional<double> rightClickMark_;
    std::vector<double> burstKeystrokes_;
    std::optional<double> typingStreak_;
    std::optional<FocusRecord> pendingFocus_;
    bool focusDropped_ = false;
    std::optional<double> scrollRunStart_;
    double lastScrollTime_ = 0;
    bool noScrollYet_ = true;
    bool paused_ = false;
    bool pointerHeld_ = false;
    bool pointerHeldAtLastEvent_ = false;
    PendingZoom pending_;
    ZoomGenerationPassOutcome outcome_;
};

}  // namespace doziv
