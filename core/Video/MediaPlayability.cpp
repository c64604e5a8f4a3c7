#include "Video/MediaPlayability.h"

#include "Video/AssetReader.h"

#include <sys/stat.h>

#include <cmath>

namespace doziv::MediaPlayability {

bool isPlayable(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return false;
    try {
        AssetReader reader(path, /*readsVideo=*/true, /*readsAudio=*/false);
        if (!reader.videoTrack()) return false;
        const double seconds = reader.duration().seconds();
        if (!std::isfinite(seconds) || seconds <= 0) return false;
        return reader.nextVideoFrame() != nullptr;
    } catch (...) {
        return false;
    }
}

}  // namespace doziv::MediaPlayability
