// A zoom timeline sidecar as found beside a recording. The streaming reader must agree with the tree
// reader, and the head scan with the parser, on every input: the same result, or a failure from both.
#include "FuzzTarget.h"
#include "Utilities/Error.h"
#include "ZoomTimeline/ZoomSidecarStreamReader.h"
#include "ZoomTimeline/ZoomTimelineDocument.h"

#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace doziv;
    const auto bytes = doziv::fuzz::text(data, size);
    std::optional<ZoomTimelineDocument> streamed, tree;
    try {
        streamed = ZoomTimelineDocument::decode(bytes);
    } catch (const Error&) {
    }
    try {
        tree = ZoomTimelineDocument::fromJson(json::parse(bytes)).sanitized();
    } catch (const Error&) {
    }
    if (streamed.has_value() != tree.has_value()) std::abort();
    if (streamed && !(*streamed == *tree) && streamed->toJson() != tree->toJson()) std::abort();
    // The fast head scan must agree with the parser on every input, damaged ones included.
    const Json fast = ZoomSidecarStreamReader::readHead(bytes);
    const Json reference = ZoomSidecarStreamReader::readHeadThroughParser(bytes);
    if (fast.is_discarded() != reference.is_discarded()) std::abort();
    if (!fast.is_discarded() && fast != reference) std::abort();
    return 0;
}
