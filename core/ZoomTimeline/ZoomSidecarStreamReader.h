#pragma once
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomTimelineEvent.h"

#include <string_view>
#include <vector>

namespace doziv {

// Reads a zoom sidecar through the JSON parser's event interface instead of building one tree of the
// whole file: the event log, which is most of a long recording's sidecar, is decoded event by event
// as it streams past, or left out altogether when only the head of the file is wanted.
class ZoomSidecarStreamReader {
public:
    struct Result {
        Json document;                          // "timeline.events" is an empty array when streamed
        std::vector<ZoomTimelineEvent> events;  // the readable events, in file order
        bool eventsStreamed = false;            // an events array was met and streamed
    };

    // The whole document with its events decoded on the way. Throws JsonError for a syntax error.
    static Result read(std::string_view bytes);
    // The top level without "timeline" and "segments". Never throws: a syntax error gives a
    // discarded value, as the checks before a save expect.
    static Json readHead(std::string_view bytes);
    // The same answer through the parser alone (the reference the fast path is checked against).
    static Json readHeadThroughParser(std::string_view bytes);
};

}  // namespace doziv
