// Kernel hot paths: handing work to a serial queue, and MediaTime arithmetic on equal and mixed timescales.
#include "Utilities/MediaTime.h"
#include "Utilities/SerialQueue.h"

#include <benchmark/benchmark.h>

#include <atomic>

using namespace doziv;

static void SerialQueueAsyncThroughput(benchmark::State& state) {
    SerialQueue queue("com.doziv.bench.async");
    std::atomic<int64_t> ran{0};
    const int64_t batch = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < batch; ++i)
            queue.async([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
        queue.sync([] {});
    }
    state.SetItemsProcessed(state.iterations() * batch);
    benchmark::DoNotOptimize(ran.load());
}
BENCHMARK(SerialQueueAsyncThroughput)->Arg(1)->Arg(1000)->UseRealTime();

static void SerialQueueSyncRoundTrip(benchmark::State& state) {
    SerialQueue queue("com.doziv.bench.sync");
    int value = 0;
    for (auto _ : state) queue.sync([&value] { ++value; });
    benchmark::DoNotOptimize(value);
}
BENCHMARK(SerialQueueSyncRoundTrip)->UseRealTime();

static void MediaTimeAddSameTimescale(benchmark::State& state) {
    MediaTime total = MediaTime::zero().convertScale(48000);
    const MediaTime step(1024, 48000);
    for (auto _ : state) {
        total = total + step;
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(MediaTimeAddSameTimescale);

static void MediaTimeAddMixedTimescales(benchmark::State& state) {
    // 44.1 kHz packets against the nanosecond host clock: the least common multiple overflows int32, so
    // this is the rounded 128-bit path.
    const MediaTime host(123456789012345, 1000000000);
    const MediaTime step(1024, 44100);
    for (auto _ : state) {
        MediaTime sum = host + step;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(MediaTimeAddMixedTimescales);

static void MediaTimeCompare(benchmark::State& state) {
    const MediaTime a(1001, 30000), b(20020, 600000);
    for (auto _ : state) benchmark::DoNotOptimize(MediaTime::compare(a, b));
}
BENCHMARK(MediaTimeCompare);

BENCHMARK_MAIN();
