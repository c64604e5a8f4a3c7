// A stored reference to a project or a file in it.
#include "FuzzTarget.h"
#include "Utilities/Storage/RecordingProjectStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace doziv;
    try {
        auto reference =
            RecordingProjectStorage::Reference::fromJson(json::parse(doziv::fuzz::text(data, size)));
        (void)RecordingProjectStorage::Reference::fromJson(reference.toJson());
    } catch (const JsonError&) {
    }
    return 0;
}
