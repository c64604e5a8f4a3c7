#pragma once
#include "Utilities/MediaTime.h"

#include <cstdint>
#include <vector>

namespace doziv {

// The frame rate an edited recording renders at and its exact frame duration. Whole rates and the
// NTSC rates stay exact, everything else is clamped into 24…60; where the stream's average rate and
// its minimum frame duration disagree by more than 1 %, up to 180 real frame-to-frame durations vote
// and a duration shared by at least 80 % of them wins (a nominal 58.7 whose frames arrive every 1/60 s
// renders at 60).
class ZoomRenderTiming {
public:
    static constexpr double defaultFPS = 30;
    static constexpr double minFPS = 24;
    static constexpr double maxFPS = 60;
    static constexpr int maximumSampledDurations = 180;
    static constexpr int minimumUsableSamples = 12;
    static constexpr double dominantShare = 0.8;
    static constexpr int32_t fineTimescale = 600'000'000;

    static double resolvedFrameRate(float nominalFrameRate);
    static double resolvedFrameRate(float nominalFrameRate, const MediaTime& minimumFrameDuration,
                                    const std::vector<MediaTime>& sampledDurations);
    // Whether the minimum frame duration disagrees enough with the nominal rate that frame timing has
    // to be sampled.
    static bool needsSampling(float nominalFrameRate, const MediaTime& minimumFrameDuration);
    static MediaTime frameDuration(double fps);
    static int32_t exportTimeScale(const MediaTime& frameDuration);
    static int64_t keyframeCount(double durationSeconds, double fps);
};

}  // namespace doziv
