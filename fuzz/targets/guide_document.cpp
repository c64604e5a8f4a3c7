// A guide sidecar as found beside a recording.
#include "FuzzTarget.h"
#include "Utilities/Error.h"
#include "ZoomTimeline/GuideDocument.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace doziv;
    try {
        const auto document = GuideDocument::decode(doziv::fuzz::text(data, size));
        const std::string bytes = document.encodedData();
        // What was read is written so that it reads back the same and writes the same bytes again.
        const auto again = GuideDocument::decode(bytes);
        if (again.encodedData() != bytes) std::abort();
    } catch (const Error&) {
    }
    return 0;
}
