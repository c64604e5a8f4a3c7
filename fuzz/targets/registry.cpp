// The registry of unfinished takes, read from its file in the state folder as a start reads it.
#include "FuzzTarget.h"
#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"
#include "Utilities/Storage/ActiveRecordingMarkerStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace doziv;
    static const auto folder = [] {
        auto path = fs::privateTemporaryDirectory() / ("fuzz-registry-" + makeUuidString());
        fs::createDirectories(path);
        ActiveRecordingMarkerStore::setStorageDirectoryOverride(path);
        return path;
    }();
    fs::writeFileAtomically(ActiveRecordingMarkerStore::registryURL(),
                            std::string(doziv::fuzz::text(data, size)));
    try {
        (void)ActiveRecordingMarkerStore::unfinishedRecordings();
    } catch (const Error&) {
    }
    return 0;
}
