#pragma once
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomTimelineDocument.h"
#include "ZoomTimeline/ZoomTimelineError.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace doziv::test {

// The smallest document the decoder accepts: the seven required keys.
inline Json minimalDocumentJson() {
    return Json::parse(R"({
        "schemaVersion": 2,
        "recordingId": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
        "capturedAt": "2026-05-01T10:20:30Z",
        "capture": {"mode": "display", "displayID": 1,
                    "masterRect": {"x": 0, "y": 0, "width": 1920, "height": 1080},
                    "outputSize": {"width": 1920, "height": 1080},
                    "coordinateSpace": "displayTopLeftEvenPixels"},
        "timeline": {"epoch": "hostTimeAtStart", "pauseExcluded": true, "events": []},
        "segments": [],
        "generator": {"policy": "intentAwareV1", "inactivitySeconds": 1.2, "clickDebounceSeconds": 0.15}
    })");
}

inline ZoomTimelineDocument minimalDocument() {
    return ZoomTimelineDocument::fromJson(minimalDocumentJson());
}

inline ZoomSegment segment(double start, double end,
                           ZoomSegment::Source source = ZoomSegment::Source::automatic) {
    ZoomSegment result;
    result.id = "S-" + std::to_string(start);
    result.start = start;
    result.end = end;
    result.center = {960, 540};
    result.scale = 2;
    result.source = source;
    return result;
}

// The ZoomTimelineError code a body threw, or nullopt when it threw none.
template <typename Body>
std::optional<ZoomTimelineErrorCode> zoomErrorOf(Body&& body) {
    try {
        body();
    } catch (const ZoomTimelineError& error) {
        return error.code();
    }
    return std::nullopt;
}

}  // namespace doziv::test
