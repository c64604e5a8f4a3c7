#pragma once
#include "Render/RenderError.h"
#include "Render/RenderQualityPreset.h"
#include "Render/ZoomExportCodec.h"
#include "Render/ZoomRenderComposition.h"
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomAudioEdit.h"
#include "ZoomTimeline/ZoomSegment.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace doziv {

// What the composition build of a render is given: the probed master and the edit in source time.
struct ZoomRenderBuildInput {
    std::filesystem::path masterURL;
    double masterDurationSeconds = 0;
    Size masterSize;
    double masterFrameRate = 0;
    std::vector<ZoomSegment> segments;
    // True for the one rebuild after a styled build or export failed: draw the plain look.
    bool plainStyle = false;
};

// One render of an edited recording.
struct ZoomRenderRequest {
    std::filesystem::path masterURL;
    std::vector<ZoomSegment> segments;
    // None: the master's name without extension followed by "-zoomed.mp4", beside the master.
    std::optional<std::filesystem::path> outputURL;
    RenderQualityPreset quality = RenderQualityPreset::automatic;
    ZoomExportCodec codec = ZoomExportCodec::h264;
    // Fractions from 0 to 1, each above the one before, on the main thread; 1.0 once the file is in place.
    std::function<void(double)> progressCallback;
    // Polled from the render's threads; true ends the render with RenderError cancelled.
    std::function<bool()> cancellationToken;
    // Export trim in source seconds.
    std::optional<std::pair<double, double>> trimRange;
    std::optional<ZoomAudioEdit> audioEdit;
    // The style draws a blurred backdrop or motion blur: a failed build or export is retried once plain.
    bool styleAllowsPlainFallback = false;
    std::function<void()> onCameraLayerDropped;
    // Builds what the render draws. Its own errors end the render unless the plain retry applies.
    std::function<ZoomRenderComposition(const ZoomRenderBuildInput&)> buildComposition;
    // Called after each encoded frame (a seam for failure tests).
    std::function<void(int64_t frameIndex)> afterVideoAppend;
};

// Renders edited recordings to MP4 files beside their masters. Each render holds the project's
// "Render video" lease for its whole run, writes a hidden temporary file in the destination's folder
// and moves it into place only when complete, so a failed or cancelled render leaves neither a partial
// file under the final name nor a lease. A few renders run at once; the others wait their turn.
class ZoomPostRenderer {
public:
    using QualityPreset = RenderQualityPreset;
    static constexpr double minimumTrimmedDuration = 1.0;
    static constexpr const char* leaseName = "Render video";

    // Blocks until the file is in place; returns its path. Throws RenderError, StorageError, or the
    // composition build's error.
    static std::filesystem::path render(const ZoomRenderRequest& request);

    static std::filesystem::path defaultOutputURL(const std::filesystem::path& masterURL);
    // The delivered range to export for a trim, none for the whole composition.
    static std::optional<std::pair<double, double>> exportTimeRange(
        std::optional<std::pair<double, double>> trimRange, double compositionDuration);

    // Throws insufficientDiskSpace when the master's folder has less than factor x its size free.
    static void checkDiskSpaceForRender(const std::filesystem::path& masterURL, double factor);
    // ENOSPC, EDQUOT or EFBIG in the error or in up to four errors nested inside it.
    static bool isDiskFullError(const std::exception_ptr& error, int depth = 0);
    static RenderError mapExportFailure(const std::exception_ptr& error,
                                        const std::filesystem::path& outputURL);
    // Fewer audio tracks than expected in the rendered file gives audioTrackMismatch.
    static void validateAudioPreserved(const std::filesystem::path& renderedURL, int expectedCount);

    // How many renders may run at once (at least 1); the rest queue.
    static void setMaximumConcurrentRenders(int count);
    static int runningRenderCount();
    static int queuedRenderCount();

    ZoomPostRenderer() = delete;
};

}  // namespace doziv
