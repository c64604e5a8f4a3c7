// Time maps and the composition build on long edits: 10 k, 100 k and 1 M timed items, and an overlay
// timeline of as many events (cursor path rebuilt, knots at every splice), carried through 0, 100,
// 1 000 and 5 000 cuts (and a speed region per ten cuts) into delivered time,
// the delivery time map answering 1 M lookups each way, and the full build of a 10 min and a 1 h
// master with 2 000 cuts and 300 zoom segments.
#include "../tests/support/CommandOutput.h"
#include "Composition/ZoomCutRemap.h"
#include "Composition/ZoomDeliveryTimeMap.h"
#include "Composition/ZoomSpeedRemap.h"
#include "Composition/ZoomVideoCompositionBuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

namespace {

using namespace doziv;
using Type = ZoomTimelineEvent::EventType;
using Range = std::pair<double, double>;

// Events one every 3.6 ms of an hour-long take: cursor samples with a click every tenth.
ZoomTimelineInfo timelineWith(int64_t count, double duration) {
    ZoomTimelineInfo timeline;
    timeline.events.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        const double t = duration * static_cast<double>(i) / static_cast<double>(count);
        const auto type = i % 10 == 0 ? Type::click : Type::cursorSample;
        timeline.events.push_back(ZoomTimelineEvent::make(t, type, static_cast<double>(i % 1920), 500));
    }
    return timeline;
}

// Cuts of up to 0.3 s spread evenly over the take, on the splice grid.
std::vector<Range> cutsOver(int64_t count, double duration) {
    std::vector<Range> cuts;
    const double length = std::min(0.3, duration / static_cast<double>(count) * 2 / 3);
    for (int64_t i = 0; i < count; ++i) {
        const double start =
            std::floor(duration * (static_cast<double>(i) + 0.5) / static_cast<double>(count) * 600) / 600;
        cuts.emplace_back(start, start + length);
    }
    return ZoomCutRemap::quantizedToSpliceGrid(ZoomCutRemap::normalized(cuts, duration), duration, 600);
}

std::vector<ZoomSpeedRegion> regionsOver(int64_t count, double duration) {
    std::vector<ZoomSpeedRegion> regions;
    for (int64_t i = 0; i < count; ++i) {
        const double start = duration * static_cast<double>(i) / static_cast<double>(count);
        regions.push_back(
            {start + 0.05, start + 0.05 + duration / static_cast<double>(count) / 3, i % 2 ? 2.0 : 4.0});
    }
    return regions;
}

constexpr double hour = 3600;

void BM_RemapOverlayTimeline(benchmark::State& state) {
    const auto timeline = timelineWith(state.range(0), hour);
    const auto cuts = cutsOver(state.range(1), hour);
    const auto regions = ZoomSpeedRemap::normalized(
        ZoomSpeedRemap::regionsMappedThroughCuts(regionsOver(state.range(1) / 10, hour), cuts),
        hour - ZoomCutRemap::removedDuration(cuts));
    for (auto _ : state) {
        // The copy the caller hands over is not the remap's work.
        state.PauseTiming();
        std::optional<ZoomTimelineInfo> given = timeline;
        state.ResumeTiming();
        auto spliced = ZoomCutRemap::remappedOverlayTimeline(std::move(given), cuts);
        auto delivered = ZoomSpeedRemap::remappedOverlayTimeline(std::move(spliced), regions);
        benchmark::DoNotOptimize(delivered);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RemapOverlayTimeline)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 100, 1'000, 5'000}})
    ->Unit(benchmark::kMillisecond);

// The time arithmetic alone: every event time through the cuts, then the speed regions.
void BM_RemapEventTimes(benchmark::State& state) {
    const auto cuts = cutsOver(state.range(1), hour);
    const auto regions = ZoomSpeedRemap::normalized(
        ZoomSpeedRemap::regionsMappedThroughCuts(regionsOver(state.range(1) / 10, hour), cuts),
        hour - ZoomCutRemap::removedDuration(cuts));
    std::vector<ZoomRedactionRegion> items(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].start = hour * static_cast<double>(i) / static_cast<double>(items.size());
        items[i].end = items[i].start + 1;
    }
    for (auto _ : state) {
        auto delivered =
            ZoomSpeedRemap::remappedRedactions(ZoomCutRemap::remappedRedactions(items, cuts), regions);
        benchmark::DoNotOptimize(delivered);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RemapEventTimes)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 100, 1'000, 5'000}})
    ->Unit(benchmark::kMillisecond);

void BM_DeliveryTimeMapLookups(benchmark::State& state) {
    const auto map = ZoomDeliveryTimeMap::make(hour, cutsOver(state.range(0), hour),
                                               regionsOver(state.range(0) / 10, hour));
    constexpr int lookups = 1'000'000;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < lookups; ++i) {
            const double t = hour * i / lookups;
            sum += *map->sourceToDelivery(t) + *map->deliveryToSource(t * 0.8);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * lookups * 2);
}
BENCHMARK(BM_DeliveryTimeMapLookups)->Arg(100)->Arg(1'000)->Arg(5'000)->Unit(benchmark::kMillisecond);

// A small master of the given length, made once per machine.
std::filesystem::path masterOf(int seconds) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("doziv-bench-composition-" + std::to_string(seconds) + ".mkv");
    if (!std::filesystem::exists(path)) {
        const auto partial = path.string() + ".part.mkv";
        doziv::test::runCommand(
            "ffmpeg -v error -y -f lavfi -i testsrc2=s=64x64:r=30:d=" + std::to_string(seconds) +
            " -f lavfi -i sine=f=440:d=" + std::to_string(seconds) +
            " -c:v libx264 -preset ultrafast -g 60 -c:a aac '" + partial + "'");
        std::filesystem::rename(partial, path);
    }
    return path;
}

void BM_FullBuild(benchmark::State& state) {
    const int seconds = static_cast<int>(state.range(0));
    ZoomVideoCompositionBuilder::BuildInputs inputs;
    inputs.sourceURL = masterOf(seconds);
    inputs.capture.outputSize = {64, 64};
    inputs.cutRanges = cutsOver(2'000, seconds);
    const double spliced = seconds - ZoomCutRemap::removedDuration(inputs.cutRanges);
    inputs.speedRegions = ZoomSpeedRemap::normalized(regionsOver(200, spliced), spliced);
    for (int i = 0; i < 300; ++i) {
        ZoomSegment segment;
        segment.id = "s" + std::to_string(i);
        segment.start = seconds * i / 300.0;
        segment.end = segment.start + 2;
        inputs.segments.push_back(segment);
    }
    for (auto _ : state) benchmark::DoNotOptimize(ZoomVideoCompositionBuilder::build(inputs));
}
BENCHMARK(BM_FullBuild)->Arg(600)->Arg(3600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
