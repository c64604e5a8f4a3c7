#pragma once
#include "Render/MediaFileSupport.h"
#include "Utilities/Error.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace doziv {

enum class GIFExportErrorCode { emptyVideo, destinationCreationFailed, finalizeFailed };

// Turns a stretch of a video (at most its first 30 s) into an endlessly looping animated GIF at
// 12 frames per second, at most 640 × 640 pixels, beside the video. Holds the "Export GIF" lease on the
// video and writes through a hidden temporary file promoted by the output guard.
namespace ZoomGIFExporter {

inline constexpr int frameRate = 12;
inline constexpr int maxWidth = 640;
inline constexpr double maxDuration = 30;

class ExportError : public TypedError<GIFExportErrorCode> {
public:
    explicit ExportError(GIFExportErrorCode code, bool diskFull = false);
    // finalizeFailed because no more bytes fit (ENOSPC, EDQUOT, EFBIG).
    bool isDiskFull() const { return diskFull_; }

private:
    bool diskFull_;
};

struct TimeRange {
    double lower = 0, upper = 0;  // seconds
};

using ProgressCallback = std::function<void(double)>;

// Frame i shows from round(i × 100 / 12) centiseconds: delays of 8, 9, 8 cs keep 1/12 s on average.
int frameDelayCentiseconds(int index);

// Returns the GIF's path. The clip is read twice (colours first, then pictures): progress rises to one
// half over the first pass and to 1 over the second. Progress and the token are called on the calling
// thread; the token is polled before every frame and while frames are decoded, and once more before
// the GIF is moved into place. Throws ExportError, CancellationError, StorageError, or MediaFileError
// when the video cannot be opened.
std::filesystem::path exportGIF(const std::filesystem::path& videoURL,
                                const std::optional<std::filesystem::path>& outputURL = std::nullopt,
                                const std::optional<TimeRange>& timeRange = std::nullopt,
                                ProgressCallback progressCallback = nullptr,
                                CancellationToken cancellationToken = nullptr);

}  // namespace ZoomGIFExporter
}  // namespace doziv
