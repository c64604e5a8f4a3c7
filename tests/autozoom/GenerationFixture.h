#pragma once
#include "ZoomTimeline/ZoomSegmentGenerator.h"
#include "ZoomTimeline/ZoomTimelineDocument.h"
#include "ZoomTimeline/ZoomTimelineEvent.h"

#include <optional>
#include <string>
#include <vector>

namespace doziv::test {

using EventType = ZoomTimelineEvent::EventType;

inline ZoomTimelineEvent event(double t, EventType type, std::optional<double> x = std::nullopt,
                               std::optional<double> y = std::nullopt) {
    return ZoomTimelineEvent::make(t, type, x, y);
}

inline ZoomTimelineEvent rectEvent(double t, EventType type, double x, double y, double w, double h) {
    auto result = ZoomTimelineEvent::make(t, type, x, y);
    result.w = w;
    result.h = h;
    return result;
}

// A 1920 × 1080 display capture whose recorded pixels are the master's.
inline ZoomCaptureInfo displayCapture(int64_t width = 1920, int64_t height = 1080) {
    return ZoomCaptureInfo::make(ZoomCaptureInfo::CaptureMode::display, 1,
                                 Rect(0, 0, double(width), double(height)), width, height);
}

inline ZoomTimelineDocument documentWith(std::vector<ZoomTimelineEvent> events,
                                         ZoomCaptureInfo capture = displayCapture()) {
    ZoomTimelineDocument document;
    document.capture = capture;
    document.timeline.events = std::move(events);
    return document;
}

// The intent-aware timings with every interaction switch and override set as asked, so the user's
// stored switches never take part.
inline ZoomSegmentGeneratorPolicy policy(bool interactions = false, bool pacing = false, bool guards = false,
                                         bool cursorPaths = false) {
    ZoomSegmentGeneratorPolicy result(1.2, 0.15, 0.3, 0.4, 1.8, 80, ZoomMotionStyle::soft, false, false);
    result.typingZoomEnabled = interactions;
    result.scrollSuppressionEnabled = interactions;
    result.rightClickZoomEnabled = interactions;
    result.dragZoomEnabled = interactions;
    result.dwellPreRollEnabled = interactions;
    result.fieldFramingEnabled = interactions;
    result.appSwitchZoomEnabled = interactions;
    result.typingHoldExtensionEnabled = interactions;
    result.appSwitchZoomOutEnabled = interactions;
    result.pacingOverride = pacing;
    result.overZoomGuardsOverride = guards;
    result.autoCursorPathOverride = cursorPaths;
    result.cursorMotionExtendsHoldsOverride = cursorPaths;
    return result;
}

inline ZoomSegment zoom(std::string id, double start, double end, double x, double y, double scale = 2) {
    ZoomSegment result;
    result.id = std::move(id);
    result.start = start;
    result.end = end;
    result.center = {x, y};
    result.scale = scale;
    result.source = ZoomSegment::Source::automatic;
    result.otherFields["motion"] = "soft";
    return result;
}

inline std::optional<std::string> ruleOf(const ZoomSegment& segment) {
    auto it = segment.otherFields.find("rule");
    if (it == segment.otherFields.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace doziv::test
