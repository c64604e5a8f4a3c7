// A project's manifest as found on disk.
#include "FuzzTarget.h"
#include "Utilities/Storage/RecordingProjectStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace doziv;
    try {
        auto manifest =
            RecordingProjectStorage::Manifest::fromJson(json::parse(doziv::fuzz::text(data, size)));
        (void)RecordingProjectStorage::Manifest::fromJson(json::parse(manifest.encoded()));
    } catch (const JsonError&) {
    }
    return 0;
}
