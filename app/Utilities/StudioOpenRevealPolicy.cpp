#include "Utilities/StudioOpenRevealPolicy.h"

#include <algorithm>

namespace doziv {

int StudioOpenRevealPolicy::filmstripFirstBatchTarget(int plannedTileCount) {
    return std::clamp(plannedTileCount, 0, firstBatchMaxTiles);
}

bool StudioOpenRevealPolicy::gatesSatisfied(bool widthTrusted, bool previewReady, int filmstripDecodedCount,
                                            int filmstripTarget, bool filmstripLoadingFinished) {
    return widthTrusted && previewReady &&
           (filmstripLoadingFinished || filmstripDecodedCount >= filmstripTarget);
}

double StudioOpenRevealPolicy::measuredProgress(bool widthTrusted, bool previewReady,
                                                int filmstripDecodedCount, int filmstripTarget) {
    const double filmstripShare =
        filmstripTarget <= 0
            ? 1.0
            : std::min(static_cast<double>(std::max(filmstripDecodedCount, 0)) / filmstripTarget, 1.0);
    const double readiness = (previewReady ? 0.5 : 0.0) + (widthTrusted ? 0.15 : 0.0) + 0.35 * filmstripShare;
    return readiness * (1.0 - baseProgress) + baseProgress;
}

double StudioOpenRevealPolicy::monotonic(double progress, double previous) {
    return std::min(std::max(progress, previous), 1.0);
}

}  // namespace doziv
