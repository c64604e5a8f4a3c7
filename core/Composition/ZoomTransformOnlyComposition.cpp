#include "Composition/ZoomTransformOnlyComposition.h"

#include "AutoZoom/ZoomCropEvaluator.h"
#include "Composition/ZoomLayerTransformInstruction.h"
#include "Composition/ZoomRenderTiming.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace doziv {

namespace {

// Seconds × rate as a whole frame index, saturating instead of overflowing on absurd input.
int64_t frameIndex(double value) {
    if (std::isnan(value)) return 0;
    constexpr double limit = 9.0e18;
    return int64_t(std::clamp(value, -limit, limit));
}

}  // namespace

ZoomTransformOnlyComposition::FrameRuns ZoomTransformOnlyComposition::transformEmissionFrames(
    const std::vector<ZoomSegment>& segments, int64_t frameCount, double fps) {
    if (frameCount < 1 || !(fps > 0)) return {};
    FrameRuns runs{{0, 0}};
    for (const auto& segment : segments) {
        if (!(segment.start < segment.end)) continue;
        double first = segment.start, last = segment.end;
        for (const auto* handoff : {&segment.typingHandoff, &segment.incomingTypingHandoff}) {
            if (*handoff) {
                first = std::min(first, (*handoff)->start);
                last = std::max(last, (*handoff)->end);
            }
        }
        const int64_t from = std::max<int64_t>(frameIndex(std::trunc(first * fps)) - 1, 0);
        const int64_t to = std::min<int64_t>(frameIndex(std::ceil(last * fps)) + 1, frameCount - 1);
        if (from <= to) runs.emplace_back(from, to);
    }
    std::sort(runs.begin(), runs.end());
    FrameRuns merged;
    for (const auto& run : runs) {
        // Touching runs join, as indices in a set do.
        if (!merged.empty() && run.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, run.second);
        else
            merged.push_back(run);
    }
    return merged;
}

AffineTransform ZoomTransformOnlyComposition::transformFor(const Rect& rect, const Size& outputSize,
                                                           const AffineTransform& preferredTransform) {
    const double s = std::min(outputSize.width / rect.width(), outputSize.height / rect.height());
    return preferredTransform.translatedBy(-rect.minX() * s, -rect.minY() * s).scaledBy(s, s);
}

ZoomVideoComposition ZoomTransformOnlyComposition::build(Input input) {
    auto sorted = std::move(input.segments);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ZoomSegment& a, const ZoomSegment& b) { return a.start < b.start; });
    const double seconds = input.duration.seconds();
    int64_t frameCount = frameIndex(std::trunc(seconds * input.fps));
    if (frameCount < 2) frameCount = 1;

    const Point offset = input.sourceCropOffset;
    const auto at = [&](double t) { return MediaTime::fromSeconds(t, transformTimeScale); };
    const AffineTransform base = transformFor(input.masterRect.offsetBy(offset.x, offset.y), input.outputSize,
                                              input.preferredTransform);

    std::vector<ZoomLayerTransformInstruction::Step> steps;
    for (const auto& [first, last] : transformEmissionFrames(sorted, frameCount, input.fps)) {
        for (int64_t i = first; i <= last; ++i) {
            const double t = double(i) / input.fps;
            Rect crop = input.zoomCrop
                            ? input.zoomCrop(t, sorted)
                            : ZoomCropEvaluator::cropRect(t, sorted, input.masterRect, ZoomMotionStyle::soft,
                                                          input.reduceMotion);
            crop = crop.offsetBy(offset.x, offset.y);
            steps.push_back({at(t), transformFor(crop, input.outputSize, input.preferredTransform)});
        }
        const int64_t after = last + 1;
        if (after < frameCount) steps.push_back({at(double(after) / input.fps), base});
    }
    steps.push_back({input.duration.convertScale(transformTimeScale), base});

    ZoomVideoComposition composition;
    composition.usesCameraLayerCompositor = false;
    composition.frameDuration =
        input.frameDuration.isValid() ? input.frameDuration : ZoomRenderTiming::frameDuration(input.fps);
    composition.renderSize = input.outputSize;
    composition.instructions.push_back(
        std::make_shared<const ZoomLayerTransformInstruction>(0, seconds, input.trackID, std::move(steps)));
    return composition;
}

}  // namespace doziv
