#pragma once
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomOverlayStyle.h"
#include "ZoomTimeline/ZoomTimelineEvent.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace doziv {

// A span in which the renderer draws a guided pointer; contains t when start <= t <= end. Memory only.
struct ZoomSyntheticPointerSpan {
    double start = 0;
    double end = 0;
    double fadeIn = 0;
    double fadeOut = 0;
    bool contains(double time) const { return start <= time && time <= end; }
    friend bool operator==(const ZoomSyntheticPointerSpan&, const ZoomSyntheticPointerSpan&) = default;
};

// Pointer render switches frozen for one render. Memory only.
struct ZoomPointerRenderSwitches {
    bool clickPin = false;
    bool zoomGrowth = false;
    bool pointerGuidance = false;
    friend bool operator==(const ZoomPointerRenderSwitches&, const ZoomPointerRenderSwitches&) = default;
};

// The interaction log of a recording with the overlay style in force at recording time.
struct ZoomTimelineInfo {
    std::string epoch{"hostTimeAtStart"};
    bool pauseExcluded = true;
    std::vector<ZoomTimelineEvent> events;
    std::optional<ZoomOverlayStyle> overlayStyle;
    std::optional<bool> cursorExcludedFromCapture;
    // Memory only: empty or absent after reading, never written.
    std::vector<ZoomSyntheticPointerSpan> syntheticPointerSpans;
    std::optional<std::pair<double, double>> cursorTraceTimeRange;
    std::optional<ZoomPointerRenderSwitches> pointerRenderSwitches;
    std::optional<Json> cameraFocusFields;

    // The overlay style in force at `time` once recorded decoration changes are applied.
    std::optional<ZoomOverlayStyle> cursorStyle(double time) const;
    std::vector<ZoomTimelineEvent> cursorClickEvents() const;
    bool needsPerFrameCursorComposition() const;

    // Standing step marks and agent pins: marks minus undos, never below zero along the way.
    int64_t standingStepMarkCount() const;
    int64_t standingAgentPinCount() const;

    Json toJson() const;
    // The same object with "events" written by the streaming event writer: `eventsPlaceholder` stands
    // in the returned object where the caller splices the text from appendEventsJson.
    Json toJsonWithoutEvents(const std::string& eventsPlaceholder) const;
    void appendEventsJson(std::string& out) const;
    // `streamedEvents`: the events already decoded while the file streamed past (the tree then holds
    // an empty events array); they are taken instead of the tree's.
    static ZoomTimelineInfo fromJson(const Json& value, std::string_view path = {},
                                     std::vector<ZoomTimelineEvent>* streamedEvents = nullptr);
    friend bool operator==(const ZoomTimelineInfo&, const ZoomTimelineInfo&) = default;
};

}  // namespace doziv
