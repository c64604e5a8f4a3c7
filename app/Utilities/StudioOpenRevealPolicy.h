#pragma once

namespace doziv {

// When a freshly opened recording may be shown in the studio: after the preview has a frame, the
// timeline's width is measured, and the first thumbnails are decoded (or the filmstrip gave up).
class StudioOpenRevealPolicy {
public:
    static constexpr double revealTimeoutSeconds = 5.0;  // reveal anyway after this long
    static constexpr int firstBatchMaxTiles = 8;
    static constexpr double baseProgress = 0.05;  // shown while nothing is ready

    StudioOpenRevealPolicy() = delete;

    static int filmstripFirstBatchTarget(int plannedTileCount);
    static bool gatesSatisfied(bool widthTrusted, bool previewReady, int filmstripDecodedCount,
                               int filmstripTarget, bool filmstripLoadingFinished);
    // From baseProgress with nothing ready up to 1 with everything ready.
    static double measuredProgress(bool widthTrusted, bool previewReady, int filmstripDecodedCount,
                                   int filmstripTarget);
    // Progress never goes backwards and never passes 1.
    static double monotonic(double progress, double previous);
};

}  // namespace doziv
