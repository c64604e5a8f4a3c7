// The camera sidecar's synchronisation file.
#include "Camera/CameraSidecarWriter.h"
#include "FuzzTarget.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace doziv;
    using Sync = CameraSidecarWriter::SyncMetadata;
    try {
        auto metadata = Sync::decode(doziv::fuzz::text(data, size));
        if (metadata.isUsableFinal()) {
            auto again = Sync::decode(metadata.encoded());
            if (again.width != metadata.width || again.nominalFrameRate != metadata.nominalFrameRate)
                std::abort();
        }
    } catch (const JsonError&) {
    }
    return 0;
}
