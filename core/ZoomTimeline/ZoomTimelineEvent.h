#pragma once
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomCaptureInfo.h"
#include "ZoomTimeline/ZoomCursorDecorationStyle.h"
#include "ZoomTimeline/ZoomCursorRun.h"
#include "ZoomTimeline/ZoomFocusObservation.h"
#include "ZoomTimeline/ZoomSharedValue.h"
#include "ZoomTimeline/ZoomStepCaptureContext.h"

#include <optional>
#include <string>
#include <string_view>

namespace doziv {

enum class ZoomCursorShape {
    arrow,
    iBeam,
    pointingHand,
    openHand,
    closedHand,
    resizeLeftRight,
    resizeUpDown,
    crosshair
};
std::string_view rawValue(ZoomCursorShape shape);
std::optional<ZoomCursorShape> zoomCursorShapeFromRawValue(std::string_view text);

// One entry of the interaction log. Positions in capture pixels, times in timeline seconds.
struct ZoomTimelineEvent {
    enum class EventType {
        click,
        keystroke,
        holdStart,
        holdEnd,
        pauseStart,
        pauseEnd,
        pathSample,
        cursorSample,
        cursorClick,
        cursorRightClick,
        cursorStyle,
        retakeMark,
        rewindCut,
        rightClick,
        scroll,
        dragEnd,
        focusRegion,
        menuRegion,
        appSwitch,
        stepMark,
        stepMarkUndo,
        autoPathSample,
        agentPin,
        agentPinRemoved,
        annotationMark,
    };
    static std::string_view rawValue(EventType type);
    static std::optional<EventType> typeFromRawValue(std::string_view text);

    double t = 0;
    EventType type = EventType::click;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<std::string> label;
    std::optional<double> start;
    std::optional<ZoomCursorShape> shape;
    std::optional<bool> cursorVisible;
    std::optional<double> cursorAnimationTime;
    ZoomSharedValue<ZoomCursorDecorationStyle> cursorStyle;
    std::optional<double> w;
    std::optional<double> h;
    ZoomSharedValue<ZoomStepCaptureContext> context;
    std::optional<bool> guideStepExcluded;
    std::optional<double> sourceInteractionTime;
    ZoomSharedValue<ZoomPixelRect> appSwitchActivationRect;
    ZoomSharedValue<ZoomFocusObservation> focusObservation;
    std::optional<bool> secure;
    // Memory only: never written, absent or false after reading.
    std::optional<ZoomCursorRun> cursorRun;
    bool isCursorInterpolationKnot = false;
    bool isSyntheticPointerClick = false;

    static ZoomTimelineEvent make(double t, EventType type, std::optional<double> x = std::nullopt,
                                  std::optional<double> y = std::nullopt);

    bool isRightCursorClick() const;

    Json toJson() const;
    // Appends the compact JSON form (keys sorted) to `out`; throws JsonError on a non-finite number.
    void appendJson(std::string& out) const;
    static ZoomTimelineEvent fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomTimelineEvent&, const ZoomTimelineEvent&) = default;
};

}  // namespace doziv
