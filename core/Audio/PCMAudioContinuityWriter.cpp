#include "Audio/PCMAudioContinuityWriter.h"

#include <algorithm>
#include <cmath>

namespace doziv {

bool PCMAudioContinuityWriter::isEligible(const AudioBuffer& b) {
    const double r = b.format.sampleRate;
    return std::isfinite(r) && r > 0 && r <= 384000 && b.format.channels >= 1 && b.format.channels <= 32;
}

MediaTime PCMAudioContinuityWriter::durationOf(const AudioBuffer& b) {
    const double r = b.format.sampleRate;
    const auto frames = static_cast<int64_t>(b.frameCount());
    if (r == std::floor(r) && r <= 2147483647.0) return MediaTime(frames, static_cast<int32_t>(r));
    return MediaTime::fromSeconds(static_cast<double>(frames) / r, 1'000'000'000);
}

bool PCMAudioContinuityWriter::append(const AudioBuffer& b, Input& input) {
    if (!isEligible(b)) {
        if (!input.isReadyForMoreMediaData()) return false;
        return input.append(b);
    }
    const MediaTime duration = durationOf(b);
    if (!b.pts.isNumeric() || !duration.isNumeric() || !(duration.seconds() > 0)) return false;

    if (nextPTS_ && (b.pts - *nextPTS_).seconds() > gapToleranceSeconds) {
        const double r = b.format.sampleRate;
        double bridged = 0;
        for (;;) {
            const double gap = (b.pts - *nextPTS_).seconds();
            if (gap < 1.0 / r || bridged >= maximumBridgedGapSeconds) break;
            const auto frames = std::max<int64_t>(
                1, static_cast<int64_t>(std::floor(r * std::min(gap, silencePieceSeconds))));
            if (!input.isReadyForMoreMediaData()) return false;
            AudioBuffer silence;
            silence.format = b.format;
            silence.samples.assign(static_cast<size_t>(frames) * static_cast<size_t>(b.format.channels),
                                   0.0f);
            silence.pts = *nextPTS_;
            if (!input.append(silence)) return false;
            const MediaTime d = durationOf(silence);
            nextPTS_ = *nextPTS_ + d;
            bridged += d.seconds();
        }
        // The real buffer is kept even after a long bridge: dropping it would lose audio for nothing.
    }

    if (!input.isReadyForMoreMediaData()) return false;
    AudioBuffer copy = b;
    if (nextPTS_) copy.pts = *nextPTS_;
    if (!input.append(copy)) return false;
    nextPTS_ = copy.pts + duration;
    return true;
}

}  // namespace doziv
