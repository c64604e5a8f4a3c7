// Automatic zooms on long recordings.
//
// Framing: the crop at a frame's time, asked per rendered frame the way the composition asks it (one
// time index per segment list, then the crop over the segments the index finds), over 10, 1 k and 10 k
// segments (goal: at most 1 µs per frame at 10 k); the plain walk over the whole list beside it; building
// the index; follow-path refinement per segment (a 4 s cursor path at 30 samples per second).
//
// Generation: timings of automatic zoom generation belong in their own section below.
#include "AutoZoom/ZoomCropEvaluator.h"
#include "AutoZoom/ZoomFollowPathRefiner.h"
#include "AutoZoom/ZoomSegmentTimeIndex.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace doziv;

const Rect master(0, 0, 2880, 1800);

// Zooms of 2 to 6 s with gaps of 1 to 4 s, a third of them follow paths, some cinematic.
const std::vector<ZoomSegment>& segmentsOf(int64_t count) {
    static std::map<int64_t, std::vector<ZoomSegment>> cache;
    auto found = cache.find(count);
    if (found != cache.end()) return found->second;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> length(2, 6), gap(1, 4), place(0, 2880);
    std::vector<ZoomSegment> segments;
    double t = 0.5;
    for (int64_t i = 0; i < count; ++i) {
        ZoomSegment segment;
        segment.id = "z" + std::to_string(i);
        segment.start = t;
        segment.end = t + length(random);
        segment.scale = 1.8;
        segment.center = {place(random), place(random) * 0.6};
        segment.otherFields["motion"] = i % 4 == 0 ? "cinematic" : "soft";
        if (i % 3 == 0) {
            segment.trackingMode = ZoomTrackingMode::follow;
            std::vector<ZoomPathKeyframe> path;
            for (double k = segment.start; k <= segment.end; k += 0.25)
                path.push_back({k, place(random), place(random) * 0.6});
            segment.centerKeyframes = std::move(path);
        }
        t = segment.end + gap(random);
        segments.push_back(std::move(segment));
    }
    return cache.emplace(count, std::move(segments)).first->second;
}

// ---- Framing ------------------------------------------------------------------------------------

void BM_CropRectPerFrameIndexed(benchmark::State& state) {
    const auto& segments = segmentsOf(state.range(0));
    const ZoomSegmentTimeIndex index(segments);
    const double duration = segments.back().end + 1;
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ZoomCropEvaluator::cropRect(t, segments, index, master, ZoomMotionStyle::soft, false));
        t += 1.0 / 60;
        if (t > duration) t = 0;
    }
    state.SetLabel("ns per frame, index + crop");
}
BENCHMARK(BM_CropRectPerFrameIndexed)->Arg(10)->Arg(1000)->Arg(10000);

void BM_CropRectPerFrameWholeList(benchmark::State& state) {
    const auto& segments = segmentsOf(state.range(0));
    const double duration = segments.back().end + 1;
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ZoomCropEvaluator::cropRect(t, segments, master, ZoomMotionStyle::soft, false));
        t += 1.0 / 60;
        if (t > duration) t = 0;
    }
    state.SetLabel("ns per frame, whole list walked");
}
BENCHMARK(BM_CropRectPerFrameWholeList)->Arg(10)->Arg(1000)->Arg(10000);

void BM_TimeIndexBuild(benchmark::State& state) {
    const auto& segments = segmentsOf(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ZoomSegmentTimeIndex(segments));
}
BENCHMARK(BM_TimeIndexBuild)->Arg(1000)->Arg(10000);

void BM_FollowRefinementPerSegment(benchmark::State& state) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> step(-60, 60);
    std::vector<ZoomPathKeyframe> path;
    double x = 1400, y = 900;
    for (int i = 0; i <= 120; ++i) {  // a cursor sampled at 30 per second for 4 s
        x += step(random);
        y += step(random);
        path.push_back({i / 30.0, x, y});
    }
    auto config = ZoomFollowPathRefiner::Config(0.15, 30, ZoomFollowSpeed::cinematic, 1);
    config.preservesTargetVisibility = state.range(0) != 0;
    config.easesPlannedMoves = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(ZoomFollowPathRefiner::refine(path, 2, master, config));
    state.SetLabel(state.range(0) ? "4 s cursor path, visibility passes" : "4 s path, spring only");
}
BENCHMARK(BM_FollowRefinementPerSegment)->Arg(0)->Arg(1);

// ---- Generation ---------------------------------------------------------------------------------

}  // namespace

BENCHMARK_MAIN();
