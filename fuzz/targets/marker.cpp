// The active-recording marker left by a take that may not have finished.
#include "FuzzTarget.h"
#include "Utilities/Storage/ActiveRecordingMarker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace doziv;
    try {
        auto marker = ActiveRecordingMarker::fromJson(json::parse(doziv::fuzz::text(data, size)));
        (void)ActiveRecordingMarker::fromJson(marker.toJson());
    } catch (const JsonError&) {
    }
    return 0;
}
